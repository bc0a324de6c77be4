#pragma once
// The pages that show what the board reports while they are in front.

#include "exchange/protocol.h"

#include <chrono>
#include <string>

// DiscrCtrls: the control events.
class EventMonitor {
public:
    // `body` is the message in braces, as the console shows it, in the C
    // library's character set.
    virtual void ShowEvent(int eventId, const std::string& body) = 0;

protected:
    ~EventMonitor() = default;
};

// NumCtrls: the readings of the board's analog inputs.
class ReadingMonitor {
public:
    // Every message as it is applied, with the time it came: whether the
    // page shows it, a reading of the input it follows. What it shows it
    // records at once; its fields wait for ShowReading.
    virtual bool Record(const DeviceMessage& message, std::chrono::steady_clock::time_point at) = 0;
    // The last reading recorded, at most once a display frame.
    virtual void ShowReading(int eventId, const std::string& body, int value) = 0;

protected:
    ~ReadingMonitor() = default;
};
