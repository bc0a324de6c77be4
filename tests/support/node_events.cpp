/*
 * Records opens, writes and closes of a device node through inotify on a background thread. The
 * thread polls in 20 ms slices, so it sees the destructor's stop flag soon. Events() copies the
 * list under the same mutex the thread appends with.
 */
#include "node_events.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

NodeEvents::NodeEvents(const std::string& node)
{
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify >= 0 && inotify_add_watch(inotify, node.c_str(), IN_OPEN | IN_CLOSE | IN_MODIFY) < 0) {
        close(inotify);
        inotify = -1;
    }
    // Without a watch no thread starts, and Watching() is false.
    if (inotify >= 0)
        thread = std::thread([this] { Run(); });
}

NodeEvents::~NodeEvents()
{
    stop = true;
    if (thread.joinable())
        thread.join();
    // Closed only after the join, so the thread never reads a descriptor that is gone.
    if (inotify >= 0)
        close(inotify);
}

std::vector<NodeEvents::Event> NodeEvents::Events() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return events;
}

void NodeEvents::Run()
{
    alignas(inotify_event) char buffer[4096];
    while (!stop) {
        pollfd ready{inotify, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0)
            continue;
        const ssize_t length = read(inotify, buffer, sizeof buffer);
        // Every event in one read shares this timestamp; within one event the order pushed is
        // open, write, close.
        const auto now = std::chrono::steady_clock::now();
        const std::lock_guard<std::mutex> lock(mutex);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_OPEN) != 0)
                events.push_back({Kind::Open, now});
            if ((event->mask & IN_MODIFY) != 0)
                events.push_back({Kind::Write, now});
            if ((event->mask & IN_CLOSE) != 0)
                events.push_back({Kind::Close, now});
        }
    }
}
