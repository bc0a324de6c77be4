#pragma once
// A new pseudo-terminal, as the debug console, the virtual board and the
// tests' stand-in board all need one.

#include <string>

// Opens the master side (close-on-exec, never this process's controlling
// terminal) and makes the other end ready to open at `slavePath`. The master
// descriptor, or -1 with errno set.
int OpenPseudoTerminal(std::string& slavePath);
