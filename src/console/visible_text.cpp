#include "console/visible_text.h"

#include <cwchar>
#include <cwctype>

namespace {

void AppendEscape(std::string& out, unsigned char byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// A backslash that the board sent before an "x" is escaped too, so that
// every "\x" shown starts an escape and a body cannot pass text off as one.
bool LooksLikeAnEscape(std::string_view bytes, std::size_t at)
{
    return bytes[at] == '\\' && at + 1 < bytes.size() && bytes[at + 1] == 'x';
}

} // namespace

std::string VisibleText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (IsControlByte(byte) || LooksLikeAnEscape(bytes, at)) {
            AppendEscape(out, byte);
            ++at;
            continue;
        }
        wchar_t character = 0;
        const std::size_t used = std::mbrtowc(&character, bytes.data() + at, bytes.size() - at, &state);
        // An invalid or cut-off sequence, or a character that a terminal
        // would obey (the C1 controls of UTF-8 and of 8-bit character sets):
        // its bytes are shown one by one.
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0 ||
            std::iswcntrl(static_cast<wint_t>(character))) {
            state = std::mbstate_t{};
            AppendEscape(out, byte);
            ++at;
            continue;
        }
        out.append(bytes.substr(at, used));
        at += used;
    }
    return out;
}
