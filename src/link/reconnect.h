#pragma once
// Waiting for an unplugged board to come back. A board that is plugged in
// shows up in steps (the device, then its links, then the driver is ready),
// and an uploader often makes it vanish and come back twice within a moment,
// so it is opened only once it has stayed present for a settling time.

#include "link/port_identity.h"

#include <chrono>

class Reconnect {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kSettlingTime = std::chrono::milliseconds(500);
    // After a try that did not take the port (busy, refused): the next one.
    static constexpr Clock::duration kRetryTime = std::chrono::seconds(1);

    // The board on the port just opened.
    void Remember(PortIdentity board) { held = std::move(board); }
    const PortIdentity& Board() const { return held; }

    void Begin()
    {
        waiting = true;
        presentSince.reset();
        nextTry = {};
    }
    void End() { waiting = false; }
    bool Waiting() const { return waiting; }

    // Whether to try to open the port now, given whether the board is seen.
    bool TimeToTry(bool present, Clock::time_point now);
    // A try that did not take the port.
    void TriedIn(Clock::time_point now) { nextTry = now + kRetryTime; }

private:
    PortIdentity held;
    bool waiting = false;
    struct Since {
        bool seen = false;
        Clock::time_point at;
        void reset() { seen = false; }
    } presentSince;
    Clock::time_point nextTry{};
};
