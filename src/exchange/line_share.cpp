/*
 * Picks each link-timer tick's frames. The candidates are the plan's frames plus any detect
 * request still owed, ordered by how long each kind has waited. Frames are then admitted while the
 * driver backlog stays within kFreshSeconds of line time. Handed must follow every frame the port
 * took, or its kind keeps its old waiting time.
 */
#include "exchange/line_share.h"

#include <algorithm>

Handout LineShare::Choose(const TickPlan& plan, int numericLength, int discreteLength, double backlog,
                          double bytesPerSecond)
{
    ++tick;
    // A detect request stays due across ticks until Handed clears it.
    detectDue = detectDue || plan.detectRequest;
    Handout candidates;
    if (plan.numericFrame)
        candidates.kinds[static_cast<std::size_t>(candidates.count++)] = OutputKind::Numeric;
    if (plan.discreteFrame)
        candidates.kinds[static_cast<std::size_t>(candidates.count++)] = OutputKind::Discrete;
    if (detectDue)
        candidates.kinds[static_cast<std::size_t>(candidates.count++)] = OutputKind::Detect;
    // Longest waiting first; kinds that waited alike keep the schedule's order.
    const auto waitedFrom = [this](OutputKind kind) { return lastHanded[static_cast<std::size_t>(kind)]; };
    std::stable_sort(candidates.kinds.begin(), candidates.kinds.begin() + candidates.count,
                     [&](OutputKind a, OutputKind b) { return waitedFrom(a) < waitedFrom(b); });

    const double fresh = kFreshSeconds * bytesPerSecond;
    Handout handout;
    for (int i = 0; i < candidates.count; ++i) {
        const OutputKind kind = candidates.kinds[static_cast<std::size_t>(i)];
        if (kind != OutputKind::Detect) {
            // Detect skips this check. At 9600 bytes/s, fresh is 2880, so a backlog of 3000 skips
            // both frames; a backlog of 100 admits a 133-byte numeric frame and raises the backlog
            // to 233 for the next kind.
            if (backlog > fresh)
                continue;
            backlog += kind == OutputKind::Numeric ? numericLength : discreteLength;
        }
        handout.kinds[static_cast<std::size_t>(handout.count++)] = kind;
    }
    return handout;
}

void LineShare::Handed(OutputKind kind)
{
    lastHanded[static_cast<std::size_t>(kind)] = tick;
    if (kind == OutputKind::Detect)
        detectDue = false;
}
