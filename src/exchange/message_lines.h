#pragma once
// What an incoming message shows in the debug console and the event
// monitor. The body comes from the board, so its control bytes and bytes
// that are not text are shown as escapes: the board must not be able to
// drive the console terminal.

#include "exchange/protocol.h"

#include <string>
#include <string_view>

// "Device detect response: {%s}\n"
std::string DetectResponseLine(const DeviceMessage& m);
// "{%s}  %d\n": the body and the event identifier.
std::string ControlEventLine(const DeviceMessage& m);
// "{%s}", for "Last control event:".
std::string LastEventText(const DeviceMessage& m);

// The same, written over what `line` held, so that one string serves
// message after message; the console lines from the body as
// WriteLastEventText shows it, which is worked out once for all of them.
void WriteLastEventText(std::string& line, const DeviceMessage& m);
void WriteDetectResponseLine(std::string& line, std::string_view shown);
void WriteControlEventLine(std::string& line, std::string_view shown, int eventId);
