#include "link/reconnect.h"

bool Reconnect::TimeToTry(bool present, Clock::time_point now)
{
    if (!waiting || !present) {
        presentSince.reset();
        return false;
    }
    if (!presentSince.seen)
        presentSince = {true, now};
    return now - presentSince.at >= kSettlingTime && now >= nextTry;
}
