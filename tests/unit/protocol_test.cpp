// The board protocol: splitting the incoming stream, parsing bodies, and the
// output frames.

#include "console/visible_text.h"
#include "exchange/link_schedule.h"
#include "exchange/message_lines.h"
#include "exchange/output_memory.h"
#include "exchange/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every result of a stream, written as text: "ACK", or the body with its
// parse ("1A3:1/163/0", "-" when not parsed).
struct Collect {
    std::vector<std::string> results;
    // Builds the text as body, colon, then either kind/eventId/value in decimal or, for an
    // unparsed body, a dash and the stored length. So "{}" shows as ":-0" and an unparsed
    // five-byte body as "1A345:-5".
    void Message(const DeviceMessage& m)
    {
        std::string text = m.body + ":";
        if (m.parsed)
            text += std::to_string(m.kind) + "/" + std::to_string(m.eventId) + "/" + std::to_string(m.value);
        else
            text += "-" + std::to_string(m.length);
        results.push_back(text);
    }
    // An acknowledgement carries no body, so only the marker is stored, keeping its place among
    // the messages.
    void Acknowledgement() { results.push_back("ACK"); }
};

// A fresh Collect per call returns only what this block produced. The assembler itself keeps any
// half-received body between calls, which the split-block cases rely on.
std::vector<std::string> Feed(MessageAssembler& assembler, const std::string& block)
{
    Collect sink;
    // The size is narrowed to int because Feed takes an int length.
    assembler.Feed(block.data(), static_cast<int>(block.size()), sink);
    return sink.results;
}

using Results = std::vector<std::string>;

// A "!" inside a body is acknowledged at once and not stored, since "{1!A3}" still yields 1A3. A
// second "}" closes the kept body again, so "{1A3}}" reports it twice. Bytes after a close are
// appended to that kept body, so "{1A3}45}" gives "1A345", which does not parse. "{XYZ}" counts as
// parsed with all zeros, and a block with no brace yields nothing.
TEST(MessageAssembler, SplitsStreamsIntoMessagesAndAcknowledgements)
{
    // Each case's blocks go to one assembler in order, so "{1A" then "3}" must join into one
    // message. In "{1A3F00D}" the last four hex digits F00D give value 61453, while 1A3 gives kind
    // 1 and eventId 0xA3 = 163, as in "{1A3}".
    struct Case {
        std::vector<std::string> blocks;
        Results expected;
    } const cases[] = {
        {{"{F01}{1A3}"}, {"F01:15/1/0", "1A3:1/163/0"}},
        {{"{1A", "3}"}, {"1A3:1/163/0"}},
        {{"!"}, {"ACK"}},
        {{"{1!A3}"}, {"ACK", "1A3:1/163/0"}},
        {{"{1A3}\r\n{2B4}"}, {"1A3:1/163/0", "2B4:2/180/0"}},
        {{"{1A3}}"}, {"1A3:1/163/0", "1A3:1/163/0"}},
        {{"{1A3}45}"}, {"1A3:1/163/0", "1A345:-5"}},
        {{"{}"}, {":-0"}},
        {{"{XYZ}"}, {"XYZ:0/0/0"}},
        {{"{F0A}"}, {"F0A:15/10/0"}},
        {{"{20C8}"}, {"20C8:2/200/0"}},
        {{"{1A3F00D}"}, {"1A3F00D:1/163/61453"}},
        {{"{B0011234}"}, {"B0011234:11/1/4660"}},
        {{"{a05}"}, {"a05:10/5/0"}},
        {{"junk without braces\r\n"}, {}},
        {{"{1A3", "{2B4}"}, {"2B4:2/180/0"}}, // an unclosed message is dropped by the next "{"
        {{"}"}, {":-0"}},                      // a stray brace closes what is stored
    };
    // A new assembler per case keeps a body left open by one case out of the next.
    for (const Case& c : cases) {
        MessageAssembler assembler;
        Results all;
        for (const std::string& block : c.blocks)
            for (const std::string& r : Feed(assembler, block))
                all.push_back(r);
        // The first block names the failing case in the message.
        EXPECT_EQ(all, c.expected) << c.blocks[0];
    }
}

TEST(MessageAssembler, StoresAtMost1000BodyBytes)
{
    MessageAssembler assembler;
    // 1200 digits are sent but the result holds exactly 1000 and a dash, so the rest were dropped
    // and the full body is not parsed.
    const Results results = Feed(assembler, "{" + std::string(1200, '7') + "}");
    // Only one result: overflowing bytes do not end the message early.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::string(1000, '7') + ":-1000");
    // Full: bytes after it are dropped, but a brace still closes it.
    EXPECT_EQ(Feed(assembler, "xyz}").back(), std::string(1000, '7') + ":-1000");
}

// The body is the four bytes 1, NUL, A, 3. The length counts all four, yet parsing and Text() stop
// at the NUL, reading just "1" as kind 0, eventId 1.
TEST(MessageAssembler, NulInsideABodyEndsItsText)
{
    MessageAssembler assembler;
    std::vector<DeviceMessage> seen;
    struct {
        std::vector<DeviceMessage>* out;
        void Message(const DeviceMessage& m) { out->push_back(m); }
        void Acknowledgement() {}
    } sink{&seen};
    // A char array without a terminator, so sizeof is 6 and the embedded NUL is passed as data.
    const char block[] = {'{', '1', '\0', 'A', '3', '}'};
    assembler.Feed(block, sizeof block, sink);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].length, 4);
    EXPECT_TRUE(seen[0].parsed);
    EXPECT_EQ(seen[0].kind, 0);
    EXPECT_EQ(seen[0].eventId, 1);
    EXPECT_EQ(seen[0].Text(), "1");
}

// The lines of a message, returned or written over a string that held a
// longer line before, are the same.
TEST(MessageLines, ShowTheBodyBetweenBracesReturnedOrWrittenOver)
{
    DeviceMessage m;
    // Split into two literals because a hex escape takes every following hex digit, so "\x1b2"
    // would be one character.
    m.body = "1\x1b" "2";
    m.length = 3;
    m.eventId = 18;
    // The escape byte appears as the four characters \x1B inside the braces; the backslash is
    // doubled only in the C++ literal.
    const std::string shown = "{1\\x1B2}";
    // Starting from a 100-character string checks that the Write functions replace the whole old
    // content rather than overwriting its start.
    const std::string longer(100, '#');
    std::string line = longer;
    WriteLastEventText(line, m);
    EXPECT_EQ(line, shown);
    EXPECT_EQ(LastEventText(m), shown);

    line = longer;
    // The control line is the shown body, two spaces, the decimal eventId and a newline.
    WriteControlEventLine(line, shown, m.eventId);
    EXPECT_EQ(line, shown + "  18\n");
    EXPECT_EQ(ControlEventLine(m), line);

    line = longer;
    WriteDetectResponseLine(line, shown);
    EXPECT_EQ(line, "Device detect response: " + shown + "\n");
    EXPECT_EQ(DetectResponseLine(m), line);
}

// Every case parses. " 1A" skips the blank and reads 0x1A = 26, "0x1" accepts the prefix, "1G3"
// stops at G leaving 1, and "zzzz" reads no digit yet still counts as parsed with zeros.
TEST(ParseMessageBody, ReadsLikeScanfHex)
{
    struct Case {
        const char* body;
        int kind, eventId, value;
    } const cases[] = {
        {"0x1", 0, 1, 0},  {" 1A", 0, 26, 0}, {"-01", 255, 255, 0}, {"1G3", 0, 1, 0},
        {"ffff", 15, 4095, 0}, {"FFFFFFFF", 15, 4095, 65535}, {"zzzz", 0, 0, 0},
    };
    for (const Case& c : cases) {
        DeviceMessage m;
        // The length comes from the text itself, so no case has bytes past its terminator.
        ParseMessageBody(c.body, static_cast<int>(std::string(c.body).size()), m);
        ASSERT_TRUE(m.parsed) << c.body;
        EXPECT_EQ(m.kind, c.kind) << c.body;
        EXPECT_EQ(m.eventId, c.eventId) << c.body;
        EXPECT_EQ(m.value, c.value) << c.body;
    }
}

// ---- Output memory -----------------------------------------------------------

std::string FrameOf(OutputMemory& memory, bool numeric, int size)
{
    std::string frame;
    // Keeps the last frame sent and returns its full length, reporting every byte as written.
    const auto capture = [&frame](const char* data, int length) {
        frame.assign(data, static_cast<std::size_t>(length));
        return length;
    };
    // The flag picks which of the two frames is sent through the same capture.
    numeric ? memory.SendNumeric(size, capture) : memory.SendDiscrete(size, capture);
    return frame;
}

// Concatenates the single characters at positions from to from+count-1, so an untouched position
// shows as its stored space.
std::string NumericRange(const OutputMemory& memory, int from, int count)
{
    std::string text;
    for (int i = from; i < from + count; ++i)
        text += memory.Numeric(i);
    return text;
}

// A new memory sends size spaces after "{7SG" and size zeros after "{LED"; with size 0 only the
// header and "}" remain.
TEST(OutputMemory, DefaultFramesAreTheClearedMemories)
{
    OutputMemory memory;
    EXPECT_EQ(FrameOf(memory, true, 128), "{7SG" + std::string(128, ' ') + "}");
    EXPECT_EQ(FrameOf(memory, false, 64), "{LED" + std::string(64, '0') + "}");
    EXPECT_EQ(FrameOf(memory, true, 0), "{7SG}");
}

// Positions run eight to a unit, so unit 2 position 6 is position 22 and four characters reach 22
// to 25. A write happens only for length 1 to 8, position 0 to 7 and a unit inside the whole units
// of the numeric size (127 gives units 0 to 14). It is cut at the size: unit 47 position 7 is 383,
// the last of 384.
TEST(OutputMemory, NumericTestDataGoesToItsUnitAndPosition)
{
    struct Case {
        int unit, position, length, size;
        const char* data;
        int at;
        const char* expected; // what positions at.. hold afterwards
    } const cases[] = {
        {0, 0, 8, 128, "12345678", 0, "12345678"},
        {2, 6, 4, 128, "ABCD", 22, "ABCD"},      // runs on into unit 3
        {0, 0, 3, 128, "12345678", 0, "123     "},
        {0, 0, 0, 128, "12345678", 0, "        "},
        {0, 0, 8, 128, "", 0, "        "},
        {0, 8, 1, 128, "X", 8, " "},             // position 8: nothing
        {16, 0, 1, 128, "X", 128, " "},          // unit 16 with 128 positions: nothing
        {15, 0, 1, 127, "X", 120, " "},          // only whole units are reached
        {-1, 0, 1, 128, "X", 0, " "},
        {47, 7, 8, 384, "ABCDEFGH", 383, "A"},   // nothing beyond position 383
        {0, 0, 9, 128, "123456789", 0, "         "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " position " << c.position);
        OutputMemory memory;
        // The first argument 1 picks numeric data (2 picks discrete below); the last two arguments
        // are the numeric and discrete sizes.
        memory.CopyTestData(1, c.unit, c.position, c.length, c.data, c.size, 64);
        EXPECT_EQ(NumericRange(memory, c.at, static_cast<int>(std::string(c.expected).size())), c.expected);
    }
}

// The data is read like atoi, and an odd number turns the position on while an even one or no
// number turns it off. "12a3" reads 12 and "x1" reads 0, so both are off. Position 64 lies outside
// a discrete size of 64 and stays off.
TEST(OutputMemory, DiscreteTestDataSetsOddValuesOn)
{
    struct Case {
        std::string data;
        int position, size;
        char expected;
    } const cases[] = {
        {"1", 5, 64, '1'},  {"2", 5, 64, '0'}, {"0", 5, 64, '0'}, {"", 5, 64, '0'},
        {"abc", 5, 64, '0'}, {"7 lamps", 5, 64, '1'}, {"-3", 5, 64, '1'},
        {"1", 64, 64, '0'}, {"1", 1023, 1024, '1'}, {"99999999999999999999999", 1, 64, '1'},
        // The whole text counts, however long, as atoi reads it.
        {std::string(31, ' ') + "1", 5, 64, '1'}, {std::string(31, '0') + "1", 5, 64, '1'},
        {std::string(500, ' ') + "-7", 5, 64, '1'}, {"\t\n\v\f\r 3", 5, 64, '1'},
        {"+5", 5, 64, '1'}, {"-4", 5, 64, '0'}, {"+-1", 5, 64, '0'}, {"- 1", 5, 64, '0'},
        {"12a3", 5, 64, '0'}, {"x1", 5, 64, '0'},
        // Digit runs far beyond any integer type: the last digit decides.
        {std::string(100, '9') + "8", 5, 64, '0'}, {std::string(100, '8') + "1", 5, 64, '1'},
        {"-" + std::string(60, '1'), 5, 64, '1'}, {std::string(40, '9') + "0 and more", 5, 64, '0'},
    };
    for (const Case& c : cases) {
        // VisibleText keeps control characters and long blanks readable in the trace.
        SCOPED_TRACE(VisibleText(c.data));
        OutputMemory memory;
        // Setting position 5 on first makes an even value prove the second call wrote '0' rather
        // than did nothing.
        memory.CopyTestData(2, 0, 5, 0, "1", 128, 64); // position 5 starts on
        memory.CopyTestData(2, 0, c.position, 0, c.data, 128, c.size);
        EXPECT_EQ(memory.Discrete(c.position), c.expected);
    }
}

// Numeric positions 0 to 127 are blanked and discrete position 10 is cleared. Numeric 128 to 383
// and discrete position 100 keep their values, and only ClearAll resets those too.
TEST(OutputMemory, ClearOutputsLeavesPositionsBeyondTheShownOnes)
{
    OutputMemory memory;
    // 48 units of eight fill all 384 numeric positions with '8'.
    for (int unit = 0; unit < 48; ++unit)
        memory.CopyTestData(1, unit, 0, 8, "88888888", 384, 1024);
    memory.CopyTestData(2, 0, 100, 0, "1", 384, 1024);
    memory.CopyTestData(2, 0, 10, 0, "1", 384, 1024);
    memory.ClearOutputs();
    EXPECT_EQ(NumericRange(memory, 0, 128), std::string(128, ' '));
    EXPECT_EQ(NumericRange(memory, 128, 256), std::string(256, '8'));
    EXPECT_EQ(memory.Discrete(10), '0');
    EXPECT_EQ(memory.Discrete(100), '1');
    memory.ClearAll();
    EXPECT_EQ(NumericRange(memory, 0, 384), std::string(384, ' '));
    EXPECT_EQ(memory.Discrete(100), '0');
}

// After frames of 128 and 64, a 384-long numeric frame is 4 header bytes, 384 data bytes and "}"
// at index 388. No brace or NUL is left at the earlier frame ends, and the 1024-long discrete
// frame likewise ends at index 1028.
TEST(OutputMemory, FramesLeaveNoBraceBehindInTheMemory)
{
    OutputMemory memory;
    for (int unit = 0; unit < 48; ++unit)
        memory.CopyTestData(1, unit, 0, 8, "abcdefgh", 384, 1024);
    FrameOf(memory, true, 128);
    FrameOf(memory, false, 64);
    const std::string large = FrameOf(memory, true, 384);
    EXPECT_EQ(large.size(), 389u);
    EXPECT_EQ(large.find('}'), 388u);
    EXPECT_EQ(large.find('\0'), std::string::npos);
    const std::string discrete = FrameOf(memory, false, 1024);
    EXPECT_EQ(discrete.find('}'), 1028u);
}

// The leading decimal number is taken after blanks. No number or a negative gives 0, and anything
// above the capacity (384 here), including text beyond any integer type, gives 384.
TEST(MemorySize, LeadingNumberWithinCapacity)
{
    const std::pair<const char*, int> cases[] = {
        {"128", 128}, {"128 units", 128}, {"abc", 0}, {"", 0}, {"-5", 0}, {"99999", 384},
        {" 48", 48}, {"384", 384}, {"99999999999999999999", 384},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(MemorySize(text, kNumericCapacity), size) << text;
}

// After Start, 49 ticks stay inactive. Then active ticks run in cycles of ten: nine with both
// frames and a detect on the tenth.
TEST(LinkSchedule, SilentCountdownThenNineFrameTicksAndADetect)
{
    LinkSchedule schedule;
    EXPECT_FALSE(schedule.NextTick(Page::Indication).active); // idle before Open
    schedule.Start();
    for (int tick = 1; tick <= 49; ++tick)
        EXPECT_FALSE(schedule.NextTick(Page::Indication).active) << tick;
    std::string pattern;
    for (int tick = 0; tick < 20; ++tick) {
        const TickPlan plan = schedule.NextTick(Page::Indication);
        ASSERT_TRUE(plan.active);
        // '?' marks any other combination so a wrong tick shows in the pattern.
        pattern += plan.detectRequest ? 'D' : (plan.numericFrame && plan.discreteFrame ? 'F' : '?');
    }
    EXPECT_EQ(pattern, "FFFFFFFFFDFFFFFFFFFD");

    // Per page: Axes sends only the numeric frame, other pages only detects.
    struct {
        Page page;
        bool numeric, discrete;
    } const pages[] = {{Page::DiscrCtrls, false, false},
                       {Page::NumCtrls, false, false},
                       {Page::Axes, true, false},
                       {Page::AlphNumIndic, false, false},
                       {Page::DiscreteIndic, false, false}};
    // These are the 21st to 25th active ticks, so none falls on a detect and only the frame flags
    // per page are compared.
    for (const auto& p : pages) {
        const TickPlan plan = schedule.NextTick(p.page);
        EXPECT_EQ(plan.numericFrame, p.numeric) << IndexOf(p.page);
        EXPECT_EQ(plan.discreteFrame, p.discrete) << IndexOf(p.page);
    }
    schedule.Stop();
    EXPECT_FALSE(schedule.NextTick(Page::Indication).active);
}

// Four frame ticks come before Stop. After a fresh 49-tick silence the detect comes on the sixth
// active tick: 4 + 6 = 10, the place it would have had without the Stop.
TEST(LinkSchedule, DetectionCounterCarriesAcrossOpenAndClose)
{
    LinkSchedule schedule;
    schedule.Start();
    for (int i = 0; i < 49 + 4; ++i)
        schedule.NextTick(Page::Indication);
    schedule.Stop();
    schedule.Start();
    for (int i = 0; i < 49; ++i)
        schedule.NextTick(Page::Indication);
    // Starts at 1 so the detect tick itself is counted.
    int ticksToDetect = 1;
    while (!schedule.NextTick(Page::Indication).detectRequest)
        ++ticksToDetect;
    EXPECT_EQ(ticksToDetect, 6);
}

} // namespace
