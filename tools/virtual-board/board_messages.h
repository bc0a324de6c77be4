#pragma once
// The messages the board sends. An event identifier takes two hexadecimal
// digits up to 255 and three above, so the short forms serve most boards and
// identifiers up to 4095 still fit.

#include <string>

// The answer to a detect request: {F01}, {F123}.
std::string DetectResponse(int id);

// A control event of kind 1 carrying a 16-bit value: {1A3F00D} for
// identifier 163 and value 61453, {1123F00D} for identifier 291.
std::string ValueEvent(int id, int value);
