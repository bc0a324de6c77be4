#pragma once
// What the link needs of the program's main loop: a call when a descriptor
// has something to read, and a call after a time. The loop is GLib's, which
// the toolkit runs on the GUI thread and which a unit test can run without
// a display. A source that is not there costs nothing: the loop sleeps
// until one of those that are has something.

#include <chrono>
#include <functional>

// Calls `due` after an interval, once or every interval, until stopped;
// `due` may stop it or start it afresh, but not destroy it.
class LoopTimer {
public:
    explicit LoopTimer(std::function<void()> due);
    ~LoopTimer();
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    // Starts it afresh, from now.
    void Start(std::chrono::milliseconds interval, bool repeat);
    void Stop();
    bool IsRunning() const { return source != 0; }
    std::chrono::milliseconds Interval() const { return interval; }

private:
    bool Fired();

    std::function<void()> due;
    std::chrono::milliseconds interval{0};
    bool repeat = false;
    unsigned source = 0;
};

// Calls `readable` whenever a descriptor has something to read, for as long
// as it lives; a descriptor below 0 is not watched. `readable` may destroy
// the watch.
class DescriptorWatch {
public:
    DescriptorWatch(int descriptor, std::function<void()> readable);
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

private:
    std::function<void()> readable;
    unsigned source = 0;
};
