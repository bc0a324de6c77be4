#pragma once
// What an incoming message shows in the debug console and the event
// monitor. The body comes from the board, so its control bytes and bytes
// that are not text are shown as escapes: the board must not be able to
// drive the console terminal.

#include "exchange/protocol.h"

#include <string>

// "Device detect response: {%s}\n"
std::string DetectResponseLine(const DeviceMessage& m);
// "{%s}  %d\n": the body and the event identifier.
std::string ControlEventLine(const DeviceMessage& m);
// "{%s}", for "Last control event:".
std::string LastEventText(const DeviceMessage& m);
