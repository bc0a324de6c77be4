#pragma once
// The link timer: a tick every 20 ms while the connection holds a port, and
// none while it does not, so that an idle program sleeps. It is on from the
// start of the connection until its tear-down; a caller that ticks by hand
// turns it off meanwhile.

#include "link/main_loop.h"

#include <chrono>
#include <functional>

class LinkPace {
public:
    static constexpr std::chrono::milliseconds kInterval{20};

    explicit LinkPace(std::function<void()> tick) : timer(std::move(tick)) {}

    void Start()
    {
        on = true;
        Follow();
    }
    void Stop()
    {
        on = false;
        Follow();
    }
    // Whether a port is held; the ticks of a port held on start from when
    // it was opened.
    void Needed(bool held)
    {
        needed = held;
        Follow();
    }
    bool IsRunning() const { return timer.IsRunning(); }

private:
    void Follow()
    {
        if (!on || !needed)
            timer.Stop();
        else if (!timer.IsRunning())
            timer.Start(kInterval, true);
    }

    LoopTimer timer;
    bool on = false;
    bool needed = false;
};
