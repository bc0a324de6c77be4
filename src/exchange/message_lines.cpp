#include "exchange/message_lines.h"

#include "console/visible_text.h"

std::string DetectResponseLine(const DeviceMessage& m)
{
    return "Device detect response: " + LastEventText(m) + "\n";
}

std::string ControlEventLine(const DeviceMessage& m)
{
    return LastEventText(m) + "  " + std::to_string(m.eventId) + "\n";
}

std::string LastEventText(const DeviceMessage& m) { return "{" + VisibleText(m.Text()) + "}"; }
