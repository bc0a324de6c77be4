#pragma once
// What the board sends, as the exchange applies it on the GUI thread: the
// console lines of each result, and what the fields are left to show.

#include "base/page.h"
#include "exchange/event_monitor.h"
#include "exchange/protocol.h"

#include <chrono>
#include <string>

// One result of the message assembler.
struct IncomingItem {
    bool acknowledgement = false;
    DeviceMessage message;
};

// What one block of results leaves in the device bar and the event monitor.
// A field written twice in one block, with no repaint between, only ever
// shows the second value, so each is written once, with the last value.
struct MonitorWrites {
    bool heard = false;     // a complete message came: the status label says "Connected"
    int device = -1;        // the last detect response's identifier; -1: none came
    int eventId = -1;       // the last control event shown; -1: none came
    std::string eventBody;  // its body, as the console showed it
    int readingId = -1;     // the last reading shown on NumCtrls; -1: none came
    std::string readingBody;
    int reading = 0;

    // Whether a field is to be written.
    bool AnyField() const { return device >= 0 || eventId >= 0 || readingId >= 0; }
    // Takes the fields of `later` over, where it writes them.
    void Follow(const MonitorWrites& later)
    {
        if (later.device >= 0)
            device = later.device;
        if (later.eventId >= 0) {
            eventId = later.eventId;
            eventBody = later.eventBody;
        }
        if (later.readingId >= 0) {
            readingId = later.readingId;
            readingBody = later.readingBody;
            reading = later.reading;
        }
    }
};

// Where the exchange stands as a block of results comes.
struct IncomingContext {
    Page selectedPage;                      // the notebook page in front
    bool inputsOnly;                        // "Inputs only" is checked
    ReadingMonitor* readings;               // NumCtrls, which records what it follows
    std::chrono::steady_clock::time_point now;
};

// Prints the result's console lines and notes in `writes` what the fields
// are to show.
void ApplyIncoming(const IncomingItem& item, const IncomingContext& context, MonitorWrites& writes);
