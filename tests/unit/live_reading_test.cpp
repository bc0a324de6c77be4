// The board's analog readings on the NumCtrls page, without any window:
// which messages count, their history, the sweep, the simulator value and
// the calibrations that cannot be composed.

#include "analog_input.h"
#include "base/number_text.h"
#include "sections/live_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns a count of milliseconds into a LiveClock instant counted from the clock's epoch, so each
// case can write its times as plain integers, and equal integers give equal instants.
LiveClock::time_point At(int milliseconds)
{
    return LiveClock::time_point{} + std::chrono::milliseconds(milliseconds);
}

// ---- Which messages are readings -------------------------------------------

TEST(LiveFilter, ReadsTheFieldAsOneDecimalEventIdentifier)
{
    // Each case pairs a filter text with an event identifier and says whether the filter passes
    // it. A blank text passes any identifier. "-1" and "70000" are refused rather than folded:
    // 65535 is what -1 would be in 16 bits, and 4464 is 70000 − 65536, and neither passes.
    struct Case {
        const char* text;
        int eventId;
        bool passes;
    } const cases[] = {
        {"", 163, true},      {" \t ", 7, true},    {"163", 163, true},  {"163", 164, false},
        {" 163\t", 163, true}, {"+163", 163, true}, {"0", 0, true},      {"1A3", 163, false},
        {"1A3", 419, false},  {"16 3", 16, false},  {"abc", 0, false},   {"-1", 65535, false},
        {"70000", 4464, false}, // not folded into 16 bits
    };
    for (const auto& c : cases) {
        // Labels a failure with the quoted text and the identifier, so one of the thirteen cases
        // can be told from the others.
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.eventId);
        // The cast to 16 bits happens here, so a case can write 65535 as a plain int.
        EXPECT_EQ(EventFilter(c.text).Passes(static_cast<std::uint16_t>(c.eventId)), c.passes);
    }
}

TEST(LiveFilter, ShowsControlEventsThatCarryAValue)
{
    // Each case is a raw body, a filter text and whether the body shows as a reading. Even a blank
    // filter, which passes every event, shows nothing for bodies that are too short, too long or
    // of another kind.
    struct Case {
        const char* body;
        const char* filter;
        bool shown;
    } const cases[] = {
        {"1A3F00D", "", true},     // kind 1, event 163, value 61453
        {"10A3F00D", "163", true}, // the 12-bit form of the same
        {"2A3F00D", "163", true},  {"1A3F00D", "164", false}, {"1A3", "", false}, {"10A3", "", false},
        {"FA3F00D", "", false},    // a detect response
        {"AA3F00D", "", false},    {"A0A3F00D", "", false}, {"1A3F0", "", false}, {"1A3F00D0A", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body << " filter \"" << c.filter << '"');
        DeviceMessage message;
        // The length comes from the body text itself, so each case needs only its literal.
        ParseMessageBody(c.body, static_cast<int>(std::string(c.body).size()), message);
        EXPECT_EQ(IsShownReading(message, EventFilter(c.filter)), c.shown);
    }
}

// ---- Recent readings -------------------------------------------------------

// A reading and when it came, in milliseconds.
using Timed = std::vector<std::pair<int, int>>;

// Adds the pairs in list order, so a case sets the order of arrival as well as the stamps; an
// empty list gives an empty history.
ReadingHistory HistoryOf(const Timed& readings)
{
    ReadingHistory history;
    for (const auto& [time, reading] : readings)
        history.Add(reading, At(time));
    return history;
}

// N of "±N": 95 in 100 of the last second's readings lie within N of the
// mean of each reading and its neighbour on either side. The distance of a
// reading is |2 r - before - after| / 3, kept in thirds and rounded.
TEST(LiveNoise, IsTheDistanceFromTheCourseThat95In100ReadingsKeepWithin)
{
    // Readings in a straight line up and then down: the one at the turn lies
    // off the line through its neighbours, by 20 / 3.
    Timed turn;
    // Builds 21 readings 1 ms apart. They rise by 10 from 1000 to 1100 at i = 10 and fall back to
    // 1000. Only the turn lies off its neighbours' line: |2·1100 − 1090 − 1090| / 3 = 20/3, which
    // rounds to 7, and it is one of 19 distances.
    for (int i = 0; i <= 20; ++i)
        turn.push_back({i, 1000 + 10 * (10 - std::abs(i - 10))});
    // The reading added at 21 ms gives the reading at 20 both neighbours: |2·1000 − 1010 − 990| =
    // 0. With 20 distances the single largest, the turn, falls among the 5 in 100 left out.
    Timed turnAndOneMore = turn;
    turnAndOneMore.push_back({21, 990});
    // Each case gives the readings, the instant Noise is asked at, and N. For example, "full scale
    // and back" has one distance, 2·65535 / 3 = 43690.
    struct Case {
        const char* what;
        Timed readings;
        int now;
        int noise;
    } const cases[] = {
        {"no reading", {}, 0, 0},
        {"one reading", {{0, 500}}, 0, 0},
        {"two readings: neither has both neighbours", {{0, 500}, {1, 900}}, 1, 0},
        {"a straight line", {{0, 0}, {1, 100}, {2, 200}, {3, 300}}, 3, 0},
        {"3 off and back: distances 1, 2, 1", {{0, 500}, {1, 500}, {2, 503}, {3, 500}, {4, 500}}, 4, 2},
        {"4 thirds round to 1", {{0, 0}, {1, 2}, {2, 0}}, 2, 1},
        {"5 thirds round to 2", {{0, 0}, {1, 0}, {2, 5}}, 2, 2},
        {"a turn among 19 distances counts", turn, 20, 7},
        {"a turn among 20 distances is left out", turnAndOneMore, 21, 0},
        {"older than a second", {{0, 0}, {1, 300}, {2, 0}, {1500, 0}, {1600, 0}, {1700, 0}}, 2000, 0},
        {"exactly a second old", {{999, 0}, {1000, 300}, {1001, 0}}, 2000, 0},
        {"just within the second", {{999, 0}, {1000, 300}, {1001, 0}}, 1999, 200},
        {"quiet since", {{0, 100}, {10, 110}, {20, 100}}, 5000, 0},
        {"full scale and back", {{0, 0}, {1, 65535}, {2, 0}}, 2, 43690},
    };
    // The history is built anew for each case, so no case sees another's readings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HistoryOf(c.readings).Noise(At(c.now)), c.noise);
    }
}

// A second of readings at `rate` a second, taken from `course` (milliseconds
// to reading) plus uniform noise of up to `noise` either way, kept within
// 0..65535 as the board keeps them.
ReadingHistory Played(int rate, int noise, const std::function<double(double)>& course)
{
    ReadingHistory history;
    // The generator is seeded with 1, so each run draws the same jitter and the bounds below can
    // be reproduced.
    std::minstd_rand random(1);
    // Draws whole numbers from −noise to noise inclusive; with noise 0 every draw is 0 and the
    // readings follow the course exactly.
    std::uniform_int_distribution<int> jitter(-noise, noise);
    for (int i = 0; i < rate; ++i) {
        // The i-th of rate even steps through the second; rate 50 gives 0, 20, 40 … 980 ms.
        const double ms = 1000.0 * i / rate;
        // The course is rounded to a whole count before the jitter is added, and the clamp keeps a
        // course near either end inside the board's range.
        const int reading = std::clamp(static_cast<int>(std::lround(course(ms))) + jitter(random), 0, 65535);
        // Stamps go in microseconds so that rates which do not divide 1000 keep even spacing; rate
        // 3 gives 0, 333333 and 666667 µs.
        history.Add(reading, LiveClock::time_point{} + std::chrono::microseconds(std::lround(1000 * ms)));
    }
    return history;
}

// Uniform noise of ±A lies within 0.887 A of the course 95 times in 100 (the
// course, a mean of three, carries a third of the reading's own noise);
// sampling moves that by a few per cent over a second of 1000 readings.
TEST(LiveNoise, ShowsTheJitterOfAnInputAtRestOrMovingAndNotItsTravel)
{
    const auto rest = [](double) { return 30000.0; };
    const auto ramp = [](double ms) { return 65.535 * ms; }; // end to end in a second
    // Centred on 32767.5 with an amplitude of 30000 and a 4000 ms period, so the first second
    // covers a quarter turn, ending at 62767.5.
    const auto sine = [](double ms) { return 32767.5 + 30000 * std::sin(ms * 2 * M_PI / 4000); };
    const auto steps = [](double ms) { return 5000.0 * std::floor(ms / 100) + 1000; }; // 5000 every 100 ms
    // lowest and highest bound the figure asked for at one second. The noiseless courses must stay
    // near 0. The noisy ones at ±200 must sit near 0.887 × 200 ≈ 177.
    struct Case {
        const char* what;
        int rate, noise;
        std::function<double(double)> course;
        int lowest, highest;
    } const cases[] = {
        {"a ramp", 1000, 0, ramp, 0, 1},
        {"a sine", 1000, 0, sine, 0, 1},
        // 20 ms apart, the sine bends by up to 10 counts between readings.
        {"a sine read 50 times a second", 50, 0, sine, 3, 10},
        {"steps", 1000, 0, steps, 0, 0},
        {"a noisy rest", 1000, 200, rest, 165, 190},
        {"a noisy ramp", 1000, 200, ramp, 165, 190},
        {"a noisy sine", 1000, 200, sine, 165, 190},
        // The readings beside the steps, 2 in 100, take the top places.
        {"noisy steps", 1000, 200, steps, 165, 200},
        {"a quiet rest", 1000, 40, rest, 32, 38},
        {"one count of noise", 1000, 1, rest, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadingHistory history = Played(c.rate, c.noise, c.course);
        // At exactly one second, the reading stamped 0 is a second old, and such readings are left
        // out, as the "exactly a second old" case shows.
        const int noise = history.Noise(LiveClock::time_point{} + std::chrono::seconds(1));
        EXPECT_GE(noise, c.lowest);
        EXPECT_LE(noise, c.highest);
    }
}

// The virtual board's potentiometer, swept end to end every 4 s or at rest,
// at its default 50 readings a second and at 1000. At 50 a second one second
// holds 48 distances, so the figure wanders further around 0.887 x NOISE.
TEST(LiveNoise, FollowsTheVirtualBoardsNoiseAndNotItsSweep)
{
    // Each case bounds every figure taken, and also their median; the median's bounds are tighter
    // because single figures at 50 a second wander further.
    struct Case {
        const char* command;           // "ID LOW HIGH PERIOD NOISE RATE"
        int lowest, highest;           // of the figure each 100 ms
        int medianLowest, medianHighest;
    } const cases[] = {
        {"163 0 65535 4000 0 50", 0, 1, 0, 1},
        {"163 0 65535 4000 0 1000", 0, 1, 0, 1},
        {"163 0 65535 4000 200 50", 110, 260, 160, 200},
        {"163 0 65535 4000 200 1000", 160, 195, 170, 185},
        {"163 30000 30000 0 200 50", 110, 260, 160, 200},
        {"163 30000 30000 0 200 1000", 160, 195, 170, 185},
        {"163 30000 30000 0 40 1000", 30, 40, 33, 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The command must parse; otherwise ASSERT ends this case before a board is built from it.
        const std::optional<AnalogInput> input = ParseAnalogInput(c.command);
        ASSERT_TRUE(input);
        AnalogReadings board(*input, 1);
        ReadingHistory history;
        std::vector<int> figures; // each 100 ms from the first second to the tenth
        for (int ms = 0; ms <= 10000; ms += 100) {
            // Takes every reading due up to this 100 ms mark before the figure is asked for. Take
            // has to move NextDueMs on, or this loop would not end.
            while (board.NextDueMs() <= ms) {
                // NextDueMs can be fractional; it is rounded to microseconds, as in Played.
                const auto due = std::chrono::microseconds(std::lround(1000 * board.NextDueMs()));
                history.Add(board.Take(), LiveClock::time_point{} + due);
            }
            // Figures start once a full second has passed; marks 1000 to 10000 in steps of 100
            // give 91 figures.
            if (ms >= 1000)
                figures.push_back(history.Noise(At(ms)));
        }
        const auto [lowest, highest] = std::minmax_element(figures.begin(), figures.end());
        EXPECT_GE(*lowest, c.lowest);
        EXPECT_LE(*highest, c.highest);
        // With 91 figures, size / 2 is 45, the middle one; nth_element puts the 46th smallest
        // there without sorting the rest.
        const auto median = figures.begin() + static_cast<std::ptrdiff_t>(figures.size() / 2);
        std::nth_element(figures.begin(), median, figures.end());
        EXPECT_GE(*median, c.medianLowest);
        EXPECT_LE(*median, c.medianHighest);
    }
}

// Readings around a level; the offsets add up to 0 and spread over 8. Their
// distances from the course are 1 to 14 thirds, 14 once in ten readings.
constexpr std::array<int, 10> kNoise = {0, 3, -2, 4, -4, 1, -1, 2, -3, 0};

// A board streaming a noisy input at 1000 readings a second.
struct NoisyBoard {
    // history and sweep both receive each reading. milliseconds is the stamp of the next one. sent
    // counts offsets drawn from kNoise, so the pattern carries on across calls.
    ReadingHistory history;
    Sweep sweep;
    int milliseconds = 0;
    std::size_t sent = 0;

    void Send(int reading)
    {
        // Each reading comes 1 ms after the one before it, which makes 1000 a second; the sweep
        // gets the reading without a time.
        history.Add(reading, At(milliseconds++));
        sweep.Add(reading);
    }
    void Hold(int level, int count, int loudness = 1)
    {
        for (int i = 0; i < count; ++i)
            Send(level + loudness * kNoise[sent++ % kNoise.size()]);
    }
    void Move(int from, int to, int count)
    {
        for (int i = 0; i < count; ++i)
            Send(from + (to - from) * i / count + kNoise[sent++ % kNoise.size()]);
    }
    // milliseconds already points past the last reading, so Now is that reading's stamp, and
    // asking there keeps the reading inside the second.
    LiveClock::time_point Now() const { return At(milliseconds - 1); }
};

TEST(LiveNoise, LeavesOutASpikeAndForgetsABurstAfterASecond)
{
    NoisyBoard board;
    // 500 quiet readings, one spike 100 up, then 499 quiet readings fill the second. The spike's
    // few distances, around 200 and 100 thirds, fall among the 5 in 100 left out.
    board.Hold(30000, 500);
    board.Send(30100);
    board.Hold(30000, 499);
    EXPECT_EQ(board.history.Noise(board.Now()), 5); // 14 thirds
    // 200 loud readings in the second: their 20 distances of 14 x 40 thirds
    // and 20 of 13 x 40 are among the 5 in 100 left out, 11 x 40 is not.
    board.Hold(30000, 200, 40);
    // 11 × 40 = 440 thirds, which rounds to 147.
    EXPECT_EQ(board.history.Noise(board.Now()), 147);
    // The last loud reading is 799 ms old and the first 999 ms old, so the whole burst is still
    // within the second.
    board.Hold(30000, 799);
    EXPECT_EQ(board.history.Noise(board.Now()), 147);
    // 200 more readings carry the burst past a second old, apart from its edge, whose distances
    // are among those left out; the figure is back to 14 thirds.
    board.Hold(30000, 200);
    EXPECT_EQ(board.history.Noise(board.Now()), 5);
}

TEST(LiveHistory, KeepsTenSecondsAndThenTheLatestReading)
{
    // Readings at 0, 5 and 12 s. The cases ask at times that drop the older ones out of the ten
    // seconds kept.
    const ReadingHistory history = HistoryOf({{0, 0}, {5000, 1000}, {12000, 500}});
    using Column = std::optional<ReadingRange>;
    struct Case {
        int now;
        std::pair<int, int> range;
        int restingMean;
        // At 12000 the ten columns each span a second, from 2000 to 12000, so 5000 lands in column
        // 3 and 12000 in column 9. At 14999 they move to columns 0 and 7. At 15000 the reading at
        // 5000 is exactly ten seconds old and is gone.
        std::vector<int> traceColumns; // the columns of ten that hold a reading
    } const cases[] = {
        {12000, std::pair{500, 1000}, 500, {3, 9}},
        {14999, std::pair{500, 1000}, 500, {0, 7}},
        {15000, std::pair{500, 500}, 500, {7}},
        {60000, std::pair{500, 500}, 500, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        // At 60000 the trace is empty, yet Range and RestingMean still answer with the latest
        // reading, 500.
        const Column range = history.Range(At(c.now));
        ASSERT_TRUE(range);
        EXPECT_EQ(std::pair(range->lowest, range->highest), c.range);
        EXPECT_EQ(history.RestingMean(At(c.now)), c.restingMean);
        std::vector<int> filled;
        const std::vector<Column> trace = history.Trace(At(c.now), 10);
        ASSERT_EQ(trace.size(), 10u);
        for (int i = 0; i < 10; ++i)
            if (trace[static_cast<std::size_t>(i)])
                filled.push_back(i);
        EXPECT_EQ(filled, c.traceColumns);
    }
}

TEST(LiveHistory, TraceColumnsHoldTheRangeOfTheirSlice)
{
    // 1 and 999 land in column 0, 1000 and 1001 in column 1, and 9999 and 10000 in column 9. A
    // stamp on a boundary belongs to the later column, and now itself belongs to the last.
    ReadingHistory history = HistoryOf({{1, 10}, {999, 30}, {1000, 20}, {1001, 40}, {9999, 7}, {10000, 8}});
    const auto trace = history.Trace(At(10000), 10);
    ASSERT_EQ(trace.size(), 10u);
    ASSERT_TRUE(trace[0] && trace[1] && trace[9]);
    EXPECT_EQ(std::pair(trace[0]->lowest, trace[0]->highest), std::pair(10, 30));
    EXPECT_EQ(std::pair(trace[1]->lowest, trace[1]->highest), std::pair(20, 40));
    EXPECT_EQ(std::pair(trace[9]->lowest, trace[9]->highest), std::pair(7, 8));
    // Zero columns gives an empty trace.
    EXPECT_TRUE(history.Trace(At(10000), 0).empty());

    // A reading stamped before the latest one counts as coming with it.
    history.Add(99, At(2000));
    const auto late = history.Trace(At(10000), 10);
    EXPECT_FALSE(late[2]);
    EXPECT_EQ(late[9]->highest, 99);
}

// The same checks run on a new history and on one cleared after a reading, so Clear must leave
// nothing that Range, RestingMean, Noise or Trace can see.
TEST(LiveHistory, AnswersNothingBeforeAReadingAndAfterClear)
{
    ReadingHistory history;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "new" : "cleared");
        EXPECT_FALSE(history.Range(At(0)));
        EXPECT_FALSE(history.RestingMean(At(0)));
        EXPECT_EQ(history.Noise(At(0)), 0);
        // The trace still has four columns, each of them empty.
        for (const auto& column : history.Trace(At(0), 4))
            EXPECT_FALSE(column);
        history.Add(5, At(0));
        history.Clear();
    }
}

TEST(LiveHistory, AFastBoardOverwritesItsOldestReadings)
{
    // All within one instant, as a burst from the port would come.
    ReadingHistory history;
    // All readings share one instant, so none ages out and only the capacity can drop the 7s; a
    // lowest of 9 shows that every 7 went.
    for (std::size_t i = 0; i < ReadingHistory::kMaxReadings; ++i)
        history.Add(7, At(0));
    for (std::size_t i = 0; i < ReadingHistory::kMaxReadings; ++i)
        history.Add(9, At(0));
    const auto range = history.Range(At(0));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->lowest, 9);
    EXPECT_EQ(history.RestingMean(At(0)), 9);
}

TEST(LiveHistory, RestingMeanIsTheLastHalfSecondsRoundedMean)
{
    // (100 + 101) / 2 = 100.5 rounds up to 101, and 301 / 3 rounds down to 100. At 1000 the
    // reading at 0 is out, giving (200 + 300) / 2 = 250. A reading exactly half a second old is
    // out. With nothing in the last half second, the latest reading, 20, is the mean.
    struct Case {
        const char* what;
        Timed readings;
        int now;
        int mean;
    } const cases[] = {
        {"one reading", {{0, 100}}, 0, 100},
        {"rounds half up", {{0, 100}, {1, 101}}, 1, 101},
        {"rounds down", {{0, 100}, {1, 100}, {2, 101}}, 2, 100},
        {"older than half a second", {{0, 0}, {501, 200}, {1000, 300}}, 1000, 250},
        {"exactly half a second old", {{500, 0}, {1000, 300}}, 1000, 300},
        {"quiet since", {{0, 10}, {1, 20}}, 3000, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HistoryOf(c.readings).RestingMean(At(c.now)), c.mean);
    }
}

// ---- Sweep -----------------------------------------------------------------

TEST(LiveSweep, TakesTheTravelAndTheCentreFromANoisyStream)
{
    NoisyBoard board;
    // Sent before Start; counted, it would make 65535 the highest.
    board.Send(65535); // before the sweep
    board.sweep.Start();
    // Right after Start there is no range, even though a reading came before.
    EXPECT_FALSE(board.sweep.Range());
    board.Hold(20000, 100);
    board.Move(20000, 1000, 1000);
    board.Hold(1000, 200);
    ASSERT_TRUE(board.sweep.Range());
    // 996 is 1000 − 4 and 20004 is 20000 + 4, the deepest kNoise offsets on the two levels, so the
    // range is the noisy ends rather than smoothed ones.
    EXPECT_EQ(board.sweep.Range()->lowest, 996);
    EXPECT_EQ(board.sweep.Range()->highest, 20004);

    board.Move(1000, 64000, 2000);
    board.Hold(64000, 200);
    board.Move(64000, 32000, 1000);
    board.Hold(32000, 1000);
    board.sweep.Stop();
    // kNoise's ten offsets add up to 0, so the 500 readings of the last half second average
    // exactly 32000, whatever their phase.
    EXPECT_EQ(board.history.RestingMean(board.Now()), 32000);
    // Sent after Stop; counted, it would make 0 the lowest.
    board.Send(0); // after the sweep

    EXPECT_FALSE(board.sweep.IsOn());
    EXPECT_EQ(board.sweep.Range()->lowest, 996);
    // 64004 comes from the hold at 64000, while 996 stays from the first pass, so the range covers
    // all travel since Start.
    EXPECT_EQ(board.sweep.Range()->highest, 64004);

    // A new Start forgets the earlier range.
    board.sweep.Start();
    EXPECT_FALSE(board.sweep.Range());
}

// ---- Calibration -----------------------------------------------------------

CalibrationFields Fields(const char* deviceMax, const char* deviceCenter, const char* deviceMin,
                         const char* simMax, const char* simMin, bool hasCenter = false)
{
    // The fields go in the order DeviceMax, DeviceCenter, DeviceMin, SimMax, SimMin; there is no
    // centre unless one is asked for.
    return {deviceMax, deviceCenter, deviceMin, simMax, simMin, hasCenter};
}

// The factor and offset as the composed section states them.
Calibration Composed(const CalibrationFields& fields)
{
    // The type, name and dataref only fill out the section; its factor and offset come from the
    // fields.
    AnalogSectionInput in;
    in.datarefType = 2;
    in.name = "23";
    in.dataref = "sim/test";
    in.calibration = CalibrateInputFields(fields);
    const std::string section = FormatInputSection(in);
    // Finds the key and reads the real number after it, up to the next carriage return, so the
    // values keep the precision the section writes.
    const auto lineValue = [&section](const std::string& key) {
        const std::size_t start = section.find(key) + key.size();
        return ReadReal(section.substr(start, section.find('\r', start) - start));
    };
    return {lineValue("factor: "), lineValue("offset: ")};
}

TEST(LiveCalibration, SimulatorValueIsWhatTheComposedSectionGives)
{
    // 1/65535 written as 0.0000153 gives 65535 × 0.0000153 = 1.0026855. With the centre 512, 511 ×
    // 0.00196 = 1.00156. 1024 × 0.00098 = 1.00352. Reversed travel has factor −0.00098 and offset
    // 1023: (0 − 1023) × −0.00098 = 1.00254. The centre case uses factor 2/1000 and offset 600:
    // 1000 gives 0.8 and 0 gives −1.2.
    struct Case {
        const char* what;
        CalibrationFields fields;
        std::vector<std::pair<int, double>> values; // reading, simulator value
    } const cases[] = {
        {"an empty field: factor 1, offset 0", Fields("900", "", "100", "", "0"), {{900, 900}, {0, 0}}},
        {"no centre: DevCenter is not needed", Fields("900", "", "100", "40", "0"), {{900, 40}, {100, 0}}},
        {"a centre without DevCenter: factor 1, offset 0", Fields("900", "", "100", "40", "0", true),
         {{900, 900}, {0, 0}}},
        {"the factor as written: 0.0000153", Fields("65535", "", "0", "1", "0"), {{65535, 1.0026855}, {0, 0}}},
        {"exact: the ends", Fields("900", "x", "100", "40", "0"), {{900, 40}, {100, 0}, {500, 20}}},
        {"exact: the centre is 0, the ends follow its side's slope",
         Fields("1000", "600", "0", "1", "-1", true),
         {{600, 0}, {1000, 0.8}, {0, -1.2}}},
        {"the factor as written: 0.00196", Fields("1023", "512", "1", "1", "-1", true),
         {{512, 0}, {1023, 1.00156}, {1, -1.00156}}},
        {"the factor as written: 0.00098", Fields("1024", "x", "0", "1", "0"), {{1024, 1.00352}, {0, 0}}},
        {"reversed travel", Fields("0", "x", "1023", "1", "0"), {{0, 1.00254}, {1023, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Calibration calibration = CalibrateInputFields(c.fields);
        const Calibration composed = Composed(c.fields);
        for (const auto& [reading, expected] : c.values) {
            SCOPED_TRACE(reading);
            // The listed values carry the written factor's rounding, so they are met within 1e-9.
            EXPECT_NEAR(SimulatorValue(calibration, reading), expected, 1e-9);
            // Shows that the live value is (reading − offset) × factor, using the numbers read
            // back from the section.
            EXPECT_DOUBLE_EQ(SimulatorValue(calibration, reading),
                             (reading - composed.offset) * composed.factor);
        }
    }
}

TEST(LiveCalibration, SaysWhyAFactorOrOffsetIsNotANumber)
{
    constexpr auto NumCtrls = CalibrationPage::NumCtrls;
    constexpr auto Axes = CalibrationPage::Axes;
    const std::string equalDevice = "DeviceMax equals DeviceMin: no factor can be computed";
    const std::string equalSim = "SimMax equals SimMin: no offset can be computed without a center";
    // With blank fields, NumCtrls states no problem (factor 1, offset 0), while Axes reports equal
    // device ends. 1e308 − (−1e308) = 2e308 exceeds the largest double, about 1.8e308.
    struct Case {
        const char* what;
        CalibrationFields fields;
        CalibrationPage page;
        std::string reason;
    } const cases[] = {
        {"NumCtrls, empty fields", Fields("", "", "", "", ""), NumCtrls, ""},
        {"Axes, empty fields", Fields("", "", "", "", ""), Axes, equalDevice},
        {"a computable one", Fields("1023", "512", "1", "1", "-1"), Axes, ""},
        {"equal device ends", Fields("512", "x", "512", "1", "0"), NumCtrls, equalDevice},
        {"equal device ends, with centre", Fields("512", "512", "512", "1", "0", true), Axes, equalDevice},
        {"equal device and simulator ends", Fields("512", "x", "512", "1", "1"), NumCtrls, equalDevice},
        {"a device end that is no number counts as 0", Fields("512", "x", "abc", "1", "0"), Axes, ""},
        {"two device ends that are no numbers", Fields("x", "x", "abc", "1", "0"), Axes, equalDevice},
        {"equal simulator ends", Fields("1023", "x", "0", "1", "1"), NumCtrls, equalSim},
        {"simulator ends both 0", Fields("1023", "x", "0", "0", "0"), Axes, equalSim},
        {"equal simulator ends, with centre: factor 0", Fields("1023", "512", "0", "1", "1", true), Axes, ""},
        {"SimMax inf", Fields("1023", "x", "0", "inf", "0"), NumCtrls, "SimMax is not a finite number"},
        {"SimMax -inf, with centre", Fields("1023", "512", "0", "-inf", "0", true), Axes,
         "SimMax is not a finite number"},
        {"SimMin nan", Fields("1023", "x", "0", "1", "nan"), NumCtrls, "SimMin is not a finite number"},
        {"simulator span beyond a real", Fields("1", "x", "0", "1e308", "-1e308"), NumCtrls,
         "SimMax and SimMin are too far apart: no factor can be computed"},
        {"simulator span too small a real",
         Fields("1000", "x", "0", "2.2250738585072019e-308", "2.2250738585072014e-308"), NumCtrls,
         "SimMax and SimMin are too close together: no offset can be computed without a center"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CalibrationProblem(c.fields, c.page), c.reason);
        // Picks the calibration the page uses. The reason is empty exactly when factor and offset
        // are both finite.
        const Calibration result =
            c.page == NumCtrls ? CalibrateInputFields(c.fields) : CalibrateAxisFields(c.fields);
        EXPECT_EQ(c.reason.empty(), std::isfinite(result.factor) && std::isfinite(result.offset));
    }
}

// ---- The gauge's text --------------------------------------------------------

// Runs with a comma as the locale's decimal separator, as a German desktop has.
class LiveGauge : public testing::Test {
protected:
    void SetUp() override
    {
        // The name is copied at once, since the next setlocale call may overwrite the string it
        // points to.
        const char* saved = std::setlocale(LC_NUMERIC, nullptr);
        restore = saved ? saved : "C";
        // Without the locale, ASSERT ends the test here.
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup makes this locale";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, restore.c_str()); }
    // The locale name TearDown puts back; "C" when the query gave none.
    std::string restore;
};

TEST_F(LiveGauge, SpeaksTheReadingTheSimulatorValueAndTheNoise)
{
    // (43981 − 43310) × 1/1000 = 0.671. Equal device ends give no simulator value. With the centre
    // 600 and factor 2/20000, 590 gives −0.001.
    struct Case {
        CalibrationFields fields;
        int reading, noise;
        const char* speech;
    } const cases[] = {
        {Fields("44310", "", "43310", "1", "0"), 43981, 200, "Reading 43981, simulator value 0.671, noise \u00b1200"},
        {Fields("", "", "", "", ""), 512, 0, "Reading 512, simulator value 512.000, noise \u00b10"},
        {Fields("20600", "600", "600", "1", "-1", true), 599, 3,
         "Reading 599, simulator value 0.000, noise \u00b13"}, // -0.0001
        {Fields("20600", "600", "600", "1", "-1", true), 590, 3, "Reading 590, simulator value -0.001, noise \u00b13"},
        {Fields("65535", "", "0", "1", "0"), 65535, 1, "Reading 65535, simulator value 1.003, noise \u00b11"},
        {Fields("5", "", "5", "1", "0"), 5, 40, "Reading 5, no simulator value, noise \u00b140"},
        {Fields("5", "", "5", "1", "0"), 6, 40, "Reading 6, no simulator value, noise \u00b140"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speech);
        // The comma locale is in force, so every decimal point in the speech must stay a point.
        EXPECT_EQ(GaugeSpeech(c.reading, CalibrateInputFields(c.fields), c.noise), c.speech);
    }
}

TEST_F(LiveGauge, WritesTheSimulatorValueWithThreeDecimals)
{
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {0.6714, "0.671"},  {0.6716, "0.672"},  {-1.2, "-1.200"},
        {-0.0004, "0.000"}, {-0.0006, "-0.001"}, {12345.0, "12345.000"},
    };
    // A value that rounds to zero loses its minus sign: −0.0004 reads 0.000, but −0.0006 reads
    // −0.001.
    for (const auto& c : cases)
        EXPECT_EQ(SimulatorValueText(c.value), c.text) << c.value;
}

} // namespace
