#pragma once
// The accessible name a field takes from the label or button beside it.

#include <string>

// The label's text as one line: runs of white space become one space, none
// at either end, and the arrow of a button that fills its field (" >") goes.
std::string SpokenName(const std::string& labelText);
