/*
 * Counts the opens and closes of one device node through a non-blocking inotify descriptor;
 * TakeEvents drains it, and the counts answer OpenedByOthers and AllClosed.
 */
#include "link/port_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

PortWatch::PortWatch(const std::string& devicePath)
{
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify >= 0 && inotify_add_watch(inotify, devicePath.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        close(inotify);
        inotify = -1;
    }
    // When inotify or the watch fails, gone is set, so AllClosed is true from the start.
    gone = inotify < 0;
}

PortWatch::~PortWatch()
{
    if (inotify >= 0)
        close(inotify);
}

bool PortWatch::TakeEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool told = false;
    for (;;) {
        const ssize_t length = inotify >= 0 ? read(inotify, buffer, sizeof buffer) : -1;
        if (length <= 0)
            return told;
        told = true;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is the fixed header followed by len name bytes.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
            closes += (event->mask & IN_CLOSE) != 0 ? 1 : 0;
            gone |= (event->mask & IN_IGNORED) != 0;
        }
    }
}
