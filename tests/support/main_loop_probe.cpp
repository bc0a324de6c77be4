/*
 * Drives GLib's default main context from a test: RunLoopUntil dispatches iterations until a
 * condition holds or time runs out, and LoopAsleep runs one prepare, query and check cycle without
 * polling to learn whether any timeout is pending.
 */
#include "main_loop_probe.h"

#include <glib.h>

#include <algorithm>
#include <array>

bool RunLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Wakes the loop to look at the condition again, whatever it waits for.
        GSource* wake = g_timeout_source_new(10);
        g_source_set_callback(wake, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(wake, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        g_source_destroy(wake);
        g_source_unref(wake);
    }
    return true;
}

// Prepares an iteration and asks how long it would poll, without polling.
bool LoopAsleep()
{
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context))
        return false;
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint timeout = 0;
    std::array<GPollFD, 64> descriptors{};
    const gint count = g_main_context_query(context, priority, &timeout, descriptors.data(),
                                            static_cast<gint>(descriptors.size()));
    // query returns how many records it needs, which can exceed the 64 it stored, so check is
    // given no more than the array holds.
    g_main_context_check(context, priority, descriptors.data(), std::min(count, static_cast<gint>(descriptors.size())));
    g_main_context_release(context);
    return timeout == -1;
}
