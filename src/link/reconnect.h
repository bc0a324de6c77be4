#pragma once
// Waiting for an unplugged board to come back. A board that is plugged in
// shows up in steps (the device, then its links, then the driver is ready),
// and an uploader often makes it vanish and come back twice within a moment,
// so it is opened only once it has stayed present for a settling time. The
// wait is looked at when something changes and when a time it set is up,
// never in between.

#include "link/port_identity.h"

#include <chrono>
#include <optional>

class Reconnect {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kSettlingTime = std::chrono::milliseconds(500);
    // After a try that did not take the port (busy, refused): the next one.
    static constexpr Clock::duration kRetryTime = std::chrono::seconds(1);

    // The board on the port just opened.
    void Remember(PortIdentity board) { held = std::move(board); }
    const PortIdentity& Board() const { return held; }

    // A wait begins: nothing of an earlier one counts.
    void Begin()
    {
        presentSince.reset();
        nextTry = {};
    }

    // Whether to try to open the port now, given whether the board is seen.
    bool TimeToTry(bool present, Clock::time_point now);
    // A try that did not take the port.
    void TriedIn(Clock::time_point now) { nextTry = now + kRetryTime; }
    // Another program opened or closed the port: it settles again.
    void Unsettle() { presentSince.reset(); }
    // When TimeToTry says yes, if nothing changes meanwhile; nothing while
    // the board is not seen.
    std::optional<Clock::time_point> NextTry() const;

private:
    PortIdentity held;
    struct Since {
        bool seen = false;
        Clock::time_point at;
        void reset() { seen = false; }
    } presentSince;
    Clock::time_point nextTry{};
};
