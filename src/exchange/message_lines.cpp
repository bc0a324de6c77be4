/*
 * Builds the console and monitor texts of a message. The body up to its first NUL is wrapped in
 * braces with its unprintable bytes escaped, then joined into the detect-response or control-event
 * line. The Write forms reuse the caller's string, while the returning forms build a fresh one on
 * each call.
 */
#include "exchange/message_lines.h"

#include "console/visible_text.h"

#include <charconv>

namespace {

// `before`, then `middle`, then `after`, over what `line` held.
void WriteJoined(std::string& line, std::string_view before, std::string_view middle, std::string_view after)
{
    line.clear();
    line.reserve(before.size() + middle.size() + after.size());
    line.append(before);
    line.append(middle);
    line.append(after);
}

} // namespace

void WriteLastEventText(std::string& line, const DeviceMessage& m)
{
    const std::string_view text = m.Text();
    line.clear();
    line.reserve(text.size() + 2); // enough unless bytes are escaped
    line += '{';
    AppendVisibleText(line, text);
    line += '}';
}

void WriteDetectResponseLine(std::string& line, std::string_view shown)
{
    WriteJoined(line, "Device detect response: ", shown, "\n");
}

void WriteControlEventLine(std::string& line, std::string_view shown, int eventId)
{
    // Two spaces lead the number. Sixteen bytes hold them plus any int's sign and digits, so
    // to_chars always has room; event 42 gives "  42".
    char number[16] = "  ";
    const char* end = std::to_chars(number + 2, number + sizeof number, eventId).ptr;
    WriteJoined(line, shown, std::string_view(number, static_cast<std::size_t>(end - number)), "\n");
}

std::string LastEventText(const DeviceMessage& m)
{
    std::string shown;
    WriteLastEventText(shown, m);
    return shown;
}

std::string DetectResponseLine(const DeviceMessage& m)
{
    std::string line;
    WriteDetectResponseLine(line, LastEventText(m));
    return line;
}

std::string ControlEventLine(const DeviceMessage& m)
{
    std::string line;
    WriteControlEventLine(line, LastEventText(m), m.eventId);
    return line;
}
