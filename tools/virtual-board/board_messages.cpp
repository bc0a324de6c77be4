/*
 * Formats the board's messages: a kind letter, the identifier in two or three upper-case
 * hexadecimal digits depending on its size, and an optional value, all inside braces.
 */
#include "board_messages.h"

#include <cstdio>

namespace {

std::string Message(char kind, int id, const std::string& value)
{
    char text[16];
    std::snprintf(text, sizeof text, id > 0xFF ? "{%c%03X%s}" : "{%c%02X%s}", kind, id & 0xFFF, value.c_str());
    return text;
}

} // namespace

std::string DetectResponse(int id) { return Message('F', id, ""); }

std::string ValueEvent(int id, int value)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFF);
    return Message('1', id, digits);
}
