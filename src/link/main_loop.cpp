#include "link/main_loop.h"

#include <glib-unix.h>

LoopTimer::LoopTimer(std::function<void()> callback) : due(std::move(callback)) {}

LoopTimer::~LoopTimer() { Stop(); }

void LoopTimer::Start(std::chrono::milliseconds newInterval, bool repeating)
{
    Stop();
    interval = newInterval;
    repeat = repeating;
    const auto fire = [](gpointer timer) -> gboolean { return static_cast<LoopTimer*>(timer)->Fired(); };
    source = g_timeout_add(static_cast<guint>(interval.count()), fire, this);
}

void LoopTimer::Stop()
{
    if (source != 0)
        g_source_remove(source);
    source = 0;
}

// `due` may stop the timer or start it afresh: the source that fired goes on
// only while it is still the timer's.
bool LoopTimer::Fired()
{
    const unsigned firing = g_source_get_id(g_main_current_source());
    if (!repeat)
        source = 0;
    due();
    return source == firing;
}

DescriptorWatch::DescriptorWatch(int descriptor, std::function<void()> callback) : readable(std::move(callback))
{
    // A copy runs: what it does may end this watch (a port watch replaced
    // once the board is taken back), which GLib allows of a source whose
    // callback runs.
    const auto fire = [](gint, GIOCondition, gpointer callback) -> gboolean {
        const std::function<void()> call = *static_cast<std::function<void()>*>(callback);
        call();
        return G_SOURCE_CONTINUE;
    };
    if (descriptor >= 0)
        source = g_unix_fd_add(descriptor, G_IO_IN, fire, &readable);
}

DescriptorWatch::~DescriptorWatch()
{
    if (source != 0)
        g_source_remove(source);
}
