#pragma once
// Sharing the line between the link timer's frames when it cannot carry them
// all: once a tick, as much is handed to the port as keeps what waits in the
// driver fresh, the kind that has waited longest first, and the short detect
// request always (it keeps the link and the Device field alive).

#include "exchange/link_schedule.h"

#include <array>

enum class OutputKind { Numeric, Discrete, Detect };

// The frames of one tick, in the order they go to the port.
struct Handout {
    std::array<OutputKind, 3> kinds{};
    int count = 0;
};

class LineShare {
public:
    // What may wait in the driver before a frame is handed to it, in seconds
    // of line time; a tick's frames may go on top.
    static constexpr double kFreshSeconds = 0.3;

    // The frames of this tick: those of `plan`, and a detect request the port
    // did not take before. `backlog` bytes wait for the line, which carries
    // `bytesPerSecond`.
    Handout Choose(const TickPlan& plan, int numericLength, int discreteLength, double backlog,
                   double bytesPerSecond);
    // The port has taken a frame of this kind.
    void Handed(OutputKind kind);
    // Transmission stopped: nothing is due any more.
    void Forget() { detectDue = false; }

private:
    long tick = 0;
    std::array<long, 3> lastHanded{}; // the tick each kind last reached the port
    bool detectDue = false;
};
