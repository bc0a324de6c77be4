// How the link timer's frames share a line that cannot carry them all.

#include "exchange/line_share.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using K = OutputKind;
constexpr int kNumeric = 133, kDiscrete = 69;
constexpr double kLine = 9600 / 11.0; // bytes a second
const double kFresh = LineShare::kFreshSeconds * kLine;

TickPlan Frames() { return {true, true, true, false}; }
TickPlan Detect() { return {true, false, false, true}; }

std::vector<K> Kinds(const Handout& handout)
{
    return {handout.kinds.begin(), handout.kinds.begin() + handout.count};
}

// Chooses and lets the port take everything chosen.
std::vector<K> TickWith(LineShare& share, const TickPlan& plan, double backlog)
{
    const Handout handout = share.Choose(plan, kNumeric, kDiscrete, backlog, kLine);
    for (int i = 0; i < handout.count; ++i)
        share.Handed(handout.kinds[static_cast<std::size_t>(i)]);
    return Kinds(handout);
}

} // namespace

TEST(LineShare, ALineThatKeepsUpGetsTheScheduleAsItIs)
{
    LineShare share;
    for (int round = 0; round < 3; ++round) {
        for (int tick = 0; tick < 9; ++tick)
            EXPECT_EQ(TickWith(share, Frames(), 0), (std::vector<K>{K::Numeric, K::Discrete}));
        EXPECT_EQ(TickWith(share, Detect(), 0), std::vector<K>{K::Detect});
    }
    EXPECT_EQ(TickWith(share, {true, true, false, false}, 0), std::vector<K>{K::Numeric}); // Axes
    EXPECT_TRUE(TickWith(share, {true, false, false, false}, 0).empty());                // other pages
}

TEST(LineShare, FramesWaitWhileTheLineIsBehindButTheDetectRequestGoes)
{
    LineShare share;
    EXPECT_TRUE(TickWith(share, Frames(), kFresh + 1).empty());
    EXPECT_EQ(TickWith(share, Detect(), kFresh + 1000), std::vector<K>{K::Detect});
    // Up to the fresh limit a frame goes; the one it takes past the limit
    // waits for a later tick.
    EXPECT_EQ(TickWith(share, Frames(), kFresh - kNumeric + 1), std::vector<K>{K::Numeric});
}

TEST(LineShare, TheKindThatWaitedLongestGoesFirst)
{
    LineShare share;
    EXPECT_EQ(TickWith(share, Frames(), kFresh - 1), std::vector<K>{K::Numeric});
    EXPECT_EQ(TickWith(share, Frames(), kFresh - 1), std::vector<K>{K::Discrete});
    EXPECT_EQ(TickWith(share, Frames(), kFresh - 1), std::vector<K>{K::Numeric});
    EXPECT_EQ(TickWith(share, Frames(), 0), (std::vector<K>{K::Discrete, K::Numeric}));
}

TEST(LineShare, ADetectRequestThePortDidNotTakeStaysDueUntilItDoes)
{
    LineShare share;
    TickWith(share, Frames(), 0);
    const Handout refused = share.Choose(Detect(), kNumeric, kDiscrete, 0, kLine);
    EXPECT_EQ(Kinds(refused), std::vector<K>{K::Detect}); // nothing marked as handed
    // It has waited longer than the frames: it goes first, once.
    EXPECT_EQ(TickWith(share, Frames(), 0), (std::vector<K>{K::Detect, K::Numeric, K::Discrete}));
    EXPECT_EQ(TickWith(share, Frames(), 0), (std::vector<K>{K::Numeric, K::Discrete}));
    // A stop of the transmission forgets it.
    share.Choose(Detect(), kNumeric, kDiscrete, 0, kLine);
    share.Forget();
    EXPECT_EQ(TickWith(share, Frames(), 0), (std::vector<K>{K::Numeric, K::Discrete}));
}

// The schedule and the sharing over a line of 9600 baud that carries its
// bytes tick by tick: each kind gets its turn and what waits stays fresh.
TEST(LineShare, ASlowLineCarriesEveryKindAndStaysFresh)
{
    LinkSchedule schedule;
    schedule.Start();
    LineShare share;
    double backlog = 0, worst = 0;
    int counts[3] = {};
    for (int tick = 0; tick < 49 + 500; ++tick) {
        const TickPlan plan = schedule.NextTick(Page::Indication);
        if (!plan.active)
            continue;
        const Handout handout = share.Choose(plan, kNumeric, kDiscrete, backlog, kLine);
        for (int i = 0; i < handout.count; ++i) {
            const K kind = handout.kinds[static_cast<std::size_t>(i)];
            share.Handed(kind);
            ++counts[static_cast<int>(kind)];
            backlog += kind == K::Numeric ? kNumeric : kind == K::Discrete ? kDiscrete : 5;
        }
        worst = std::max(worst, backlog);
        backlog = std::max(0.0, backlog - kLine * 0.02);
    }
    EXPECT_GE(counts[0], 20); // 10 s of ticks
    EXPECT_GE(counts[1], 20);
    EXPECT_EQ(counts[2], 50);
    EXPECT_LE(worst, kFresh + kNumeric + kDiscrete + 5);
    EXPECT_LE(std::abs(counts[0] - counts[1]), 1);
}
