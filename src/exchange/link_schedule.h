#pragma once
// The link timer's schedule: which of a tick's frames and requests go to the
// board, by the page in front.

#include "base/page.h"

// What one tick of the link timer sends.
struct TickPlan {
    bool active = false;       // past the start countdown: copy, send and count
    bool numericFrame = false;
    bool discreteFrame = false;
    bool detectRequest = false;
};

// Open and Reset start a countdown of 49 silent ticks; then every tick is
// active: nine frame ticks (while Indication, or for the numeric frame also
// Axes, is in front) and a detect request on the tenth.
class LinkSchedule {
public:
    void Start() { startCountdown = 50; }
    void Stop() { startCountdown = 0; }
    TickPlan NextTick(Page selectedPage);

private:
    int startCountdown = 0;
    int detectionCounter = 0; // kept across Open and Close
};
