/*
 * Counts down 49 silent ticks after Start, then marks every tick active. Each tenth active tick
 * carries only a detect request, and the others carry the frames of the page in front.
 */
#include "exchange/link_schedule.h"

TickPlan LinkSchedule::NextTick(Page selectedPage)
{
    TickPlan plan;
    if (startCountdown == 0)
        return plan;
    if (startCountdown > 1) {
        --startCountdown;
        return plan;
    }
    plan.active = true;
    if (++detectionCounter >= 10) {
        detectionCounter = 0;
        plan.detectRequest = true;
        return plan;
    }
    plan.numericFrame = selectedPage == Page::Indication || selectedPage == Page::Axes;
    plan.discreteFrame = selectedPage == Page::Indication;
    return plan;
}
