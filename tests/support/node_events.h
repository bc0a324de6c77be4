#pragma once
// Opens, closes and writes of a device node, whoever makes them, in the
// order the kernel made them, each with the time it was read: inotify's
// IN_OPEN, IN_CLOSE_WRITE/IN_CLOSE_NOWRITE and IN_MODIFY on the node. A
// write is told once the bytes are the driver's; a refused open tells
// nothing.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class NodeEvents {
public:
    enum class Kind { Open, Close, Write };
    struct Event {
        Kind kind;
        std::chrono::steady_clock::time_point at;
    };

    // Reads on a thread of its own until it goes.
    explicit NodeEvents(const std::string& node);
    ~NodeEvents();
    NodeEvents(const NodeEvents&) = delete;
    NodeEvents& operator=(const NodeEvents&) = delete;

    bool Watching() const { return inotify >= 0; }
    std::vector<Event> Events() const;

private:
    void Run();

    int inotify = -1;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::vector<Event> events;
    std::thread thread;
};
