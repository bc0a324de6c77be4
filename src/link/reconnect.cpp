/*
 * A board may be opened only after it has been seen present for kSettlingTime and any retry delay
 * has passed.
 */
#include "link/reconnect.h"

#include <algorithm>

bool Reconnect::TimeToTry(bool present, Clock::time_point now)
{
    if (!present) {
        presentSince.reset();
        return false;
    }
    if (!presentSince.seen)
        presentSince = {true, now};
    // For example, seen at t with no retry pending: no at t+0.3 s, yes at t+0.5 s.
    return now - presentSince.at >= kSettlingTime && now >= nextTry;
}

std::optional<Reconnect::Clock::time_point> Reconnect::NextTry() const
{
    if (!presentSince.seen)
        return std::nullopt;
    return std::max(presentSince.at + kSettlingTime, nextTry);
}
