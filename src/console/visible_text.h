#pragma once
// Bytes from outside (the board) shown in a terminal or a field: a byte that
// would act instead of show, or that is not text in the user's character
// set, must not reach the screen as it is.

#include <string>
#include <string_view>

// `bytes` with every control byte (below 0x20, 0x7F, and control characters
// of the character set such as the C1 range) and every byte that is not
// valid text in the current LC_CTYPE character set written as "\xNN"
// (upper-case hex), and so is a backslash followed by "x", so every "\x" in
// the result is an escape. All other printable text is kept byte for byte.
std::string VisibleText(std::string_view bytes);
// The same, appended to `out`.
void AppendVisibleText(std::string& out, std::string_view bytes);
