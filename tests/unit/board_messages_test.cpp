// The virtual board's messages, read back as the program reads them.

#include "board_messages.h"
#include "exchange/protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The body between the braces, parsed.
DeviceMessage Parse(const std::string& message)
{
    // Drops the first and last character, the braces, so "{1A3F00D}" leaves "1A3F00D" for the
    // parser.
    const std::string body = message.substr(1, message.size() - 2);
    DeviceMessage parsed;
    // The body is handed over as a pointer and an int length, and the result is filled into
    // `parsed`.
    ParseMessageBody(body.c_str(), static_cast<int>(body.size()), parsed);
    return parsed;
}

} // namespace

// In "{1A3F00D}" the leading "1" is the kind, "A3" is identifier 163 and "F00D" is value 61453. An
// identifier above 255 takes three hex digits, as in "{11000001}" for 256; the value always takes
// four.
TEST(BoardMessages, ValueEventsCarryTheirIdentifierAndValue)
{
    struct Case {
        int id, value;
        const char* text;
    } const cases[] = {
        {163, 61453, "{1A3F00D}"},
        {0, 0, "{1000000}"},
        {255, 65535, "{1FFFFFF}"},
        {256, 1, "{11000001}"},
        {291, 61453, "{1123F00D}"},
        {4095, 4660, "{1FFF1234}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = ValueEvent(c.id, c.value);
        EXPECT_EQ(message, c.text);
        // Each message is built and then read back, so writer and parser are checked against each
        // other.
        const DeviceMessage parsed = Parse(message);
        EXPECT_TRUE(parsed.parsed);
        EXPECT_EQ(parsed.kind, 1);
        EXPECT_EQ(parsed.eventId, c.id);
        EXPECT_EQ(parsed.value, c.value);
    }
}

// "F" is kind 15, followed by the identifier in two hex digits up to 255 and three from 256.
TEST(BoardMessages, DetectResponsesCarryTheBoardsIdentifier)
{
    struct Case {
        int id;
        const char* text;
    } const cases[] = {{1, "{F01}"}, {255, "{FFF}"}, {256, "{F100}"}, {4095, "{FFFF}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = DetectResponse(c.id);
        EXPECT_EQ(message, c.text);
        const DeviceMessage parsed = Parse(message);
        EXPECT_EQ(parsed.kind, 15);
        EXPECT_EQ(parsed.eventId, c.id);
    }
}
