#include "console/visible_text.h"

#include <array>
#include <cwchar>
#include <cwctype>

namespace {

void AppendEscape(std::string& out, unsigned char byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char escape[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    out.append(escape, sizeof escape);
}

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// A backslash that the board sent before an "x" is escaped too, so that
// every "\x" shown starts an escape and a body cannot pass text off as one.
bool LooksLikeAnEscape(std::string_view bytes, std::size_t at)
{
    return bytes[at] == '\\' && at + 1 < bytes.size() && bytes[at + 1] == 'x';
}

// Printable ASCII is a character of its own in every character set the C
// library offers for a locale (all of them extend ASCII without shift
// states), so it is kept without asking mbrtowc byte by byte; all but the
// backslash, which may have to be escaped.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x7F; ++byte)
        plain[static_cast<std::size_t>(byte)] = byte != '\\';
    return plain;
}();

std::size_t PlainRunLength(std::string_view bytes, std::size_t from)
{
    std::size_t at = from;
    while (at < bytes.size() && kPlain[static_cast<unsigned char>(bytes[at])])
        ++at;
    return at - from;
}

} // namespace

void AppendVisibleText(std::string& out, std::string_view bytes)
{
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (const std::size_t plain = PlainRunLength(bytes, at)) {
            out.append(bytes.data() + at, plain);
            at += plain;
            continue;
        }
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
        out.append(bytes.data() + at, used);
        at += used;
    }
}

std::string VisibleText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    AppendVisibleText(out, bytes);
    return out;
}
