// libFuzzer target: any byte stream from the board, in blocks of any size,
// through the message assembler, the body parser and the lines that show a
// message in the console and the event monitor.

#include "exchange/message_lines.h"
#include "exchange/protocol.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what); // unbuffered, so it outlives the abort
    std::abort();
}

// The checks that go over a shown line byte by byte are not the code under
// test: outside the fuzzer's coverage, their loops cost no callback per byte
// and do not steer it toward inputs that only make the checks longer.
#define NOT_FUZZED __attribute__((noinline, no_sanitize("coverage")))

// A line for the console terminal: nothing in it that a terminal obeys (no
// byte below 0x20 but the final line feed, no DEL), and all of it text in
// the character set, whatever the body held.
NOT_FUZZED void CheckShownLine(const std::string& line, bool endsWithLineFeed)
{
    const std::size_t end = line.size() - (endsWithLineFeed ? 1 : 0);
    if (endsWithLineFeed && (line.empty() || line.back() != '\n'))
        Broken("line ends with its line feed");
    for (std::size_t i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x20 || byte == 0x7F)
            Broken("no control byte in a shown line");
    }
    std::mbstate_t state{};
    for (std::size_t at = 0; at < end;) {
        // In UTF-8 a byte below 0x80 is a character by itself.
        if (static_cast<unsigned char>(line[at]) < 0x80) {
            ++at;
            continue;
        }
        wchar_t character = 0;
        const std::size_t used = std::mbrtowc(&character, line.data() + at, end - at, &state);
        if (used == 0 || used > end - at)
            Broken("a shown line is text in the character set");
        at += used;
    }
}

int UpperHexDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

// The shown text read back, every "\xNN" one byte and all else as it
// stands, is `bytes`.
NOT_FUZZED bool ReadsBackAs(std::string_view shown, std::string_view bytes)
{
    std::size_t read = 0;
    for (std::size_t i = 0; i < shown.size(); ++i, ++read) {
        int byte = static_cast<unsigned char>(shown[i]);
        if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x') {
            const int high = UpperHexDigit(shown[i + 2]), low = UpperHexDigit(shown[i + 3]);
            if (high < 0 || low < 0)
                return false;
            byte = high * 16 + low;
            i += 3;
        }
        if (read == bytes.size() || static_cast<unsigned char>(bytes[read]) != byte)
            return false;
    }
    return read == bytes.size();
}

// `line` is `before`, `middle` and `after` one after another.
NOT_FUZZED bool Composed(std::string_view line, std::string_view before, std::string_view middle,
                         std::string_view after)
{
    return line.size() == before.size() + middle.size() + after.size() &&
           std::memcmp(line.data(), before.data(), before.size()) == 0 &&
           std::memcmp(line.data() + before.size(), middle.data(), middle.size()) == 0 &&
           std::memcmp(line.data() + before.size() + middle.size(), after.data(), after.size()) == 0;
}

NOT_FUZZED bool Same(std::string_view a, std::string_view b) { return a == b; }

// Written over message after message: the fuzzer's time goes into the
// lines, not into allocating strings for them.
std::string shown, line;

void CheckShownLines(const DeviceMessage& m)
{
    WriteLastEventText(shown, m);
    CheckShownLine(shown, false);
    if (shown.size() < 2 || shown.front() != '{' || shown.back() != '}')
        Broken("the body is shown between braces");
    // Unambiguous: the body can be read back from what is shown.
    if (!ReadsBackAs(std::string_view(shown).substr(1, shown.size() - 2), m.Text()))
        Broken("the shown body reads back as the body");
    // The console lines hold that same text between parts of plain text and
    // end with their line feed, so nothing in them either is for a terminal
    // to obey or other than text in the character set.
    WriteControlEventLine(line, shown, m.eventId);
    if (!Composed(line, "", shown, "  " + std::to_string(m.eventId) + "\n"))
        Broken("a control event line is \"{%s}  %d\\n\"");
    WriteDetectResponseLine(line, shown);
    if (!Composed(line, "Device detect response: ", shown, "\n"))
        Broken("a detect response line is \"Device detect response: {%s}\\n\"");
}

struct Check {
    void Message(const DeviceMessage& m)
    {
        if (m.length < 0 || m.length > MessageAssembler::kMaxBody)
            Broken("stored length within 0..1000");
        if (m.body.size() != static_cast<std::size_t>(m.length))
            Broken("body of the stored length");
        const bool parsable = m.length == 3 || m.length == 4 || m.length == 7 || m.length == 8;
        if (m.parsed != parsable)
            Broken("parsed exactly for lengths 3, 4, 7 and 8");
        const unsigned limit = (m.length == 3 || m.length == 7) ? 0xFF : 0xFFF;
        if (m.parsed && m.eventId > limit)
            Broken("event identifier within 8 or 12 bits");
        if (m.parsed && (m.value < 0 || m.value > 0xFFFF))
            Broken("value within 16 bits");
        if (m.parsed && m.length < 7 && m.value != 0)
            Broken("no value in the short forms");
        // The lines are made from the text and the identifier alone: a
        // message that repeats the one before shows the same lines.
        if (!checkedAny || m.eventId != checkedId || !Same(m.Text(), checkedText)) {
            checkedAny = true;
            CheckShownLines(m);
            checkedText.assign(m.Text());
            checkedId = m.eventId;
        }
        // The number is read exactly as the C library's sscanf "%X" reads it.
        if (m.parsed) {
            char text[9] = {};
            std::memcpy(text, m.body.data(), static_cast<std::size_t>(m.length));
            unsigned int v = 0;
            std::sscanf(text, "%X", &v);
            DeviceMessage reference;
            ParseMessageBody(text, m.length, reference);
            const unsigned shift = m.length == 3 ? 8 : m.length == 4 ? 12 : m.length == 7 ? 24 : 28;
            if (m.kind != static_cast<std::uint8_t>(v >> shift) || reference.kind != m.kind)
                Broken("kind as sscanf reads the body");
            const unsigned id = m.length == 3 ? (v & 0xFF) : m.length == 4 ? (v & 0xFFF)
                              : m.length == 7 ? ((v >> 16) & 0xFF) : ((v >> 16) & 0xFFF);
            if (m.eventId != id)
                Broken("event identifier as sscanf reads the body");
            if (m.length >= 7 && m.value != static_cast<std::int32_t>(v & 0xFFFF))
                Broken("value as sscanf reads the body");
        }
    }
    void Acknowledgement() {}

    std::string checkedText;
    std::uint16_t checkedId = 0;
    bool checkedAny = false;
};

} // namespace

// A user with a UTF-8 locale, the usual desktop; bytes that are not UTF-8
// are the ones that must be shown as escapes.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        Broken("the C.UTF-8 locale exists");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the block size, so splits land everywhere.
    if (size == 0)
        return 0;
    const std::size_t block = 1 + data[0] % 64;
    // Each input is a board's stream from the moment its port opened: what
    // a finding needs is in its input alone, and bodies kept from earlier
    // inputs do not pile up into ever longer messages.
    MessageAssembler assembler;
    Check check;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    for (std::size_t at = 0; at < size - 1; at += block)
        assembler.Feed(bytes + at, static_cast<int>(std::min(block, size - 1 - at)), check);
    return 0;
}
