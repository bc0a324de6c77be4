// The analog input the virtual board plays: its command, its sweep and its
// noise, computed without time passing.

#include "analog_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Fields(const AnalogInput& input)
{
    // Fields in the order the command takes them, rate last, so a parsed command compares as one
    // string.
    return std::to_string(input.id) + " " + std::to_string(input.low) + " " + std::to_string(input.high) + " " +
           std::to_string(input.periodMs) + " " + std::to_string(input.noise) + " " + std::to_string(input.rate);
}

AnalogInput Input(int low, int high, long periodMs, int noise, int rate)
{
    AnalogInput input;
    // Id 163 is fixed; only the sweep, noise and rate vary between cases.
    input.id = 163;
    input.low = low;
    input.high = high;
    input.periodMs = periodMs;
    input.noise = noise;
    input.rate = rate;
    return input;
}

std::vector<int> Take(AnalogReadings& readings, int count)
{
    // Each Take advances the readings' own schedule by one reading.
    std::vector<int> taken;
    for (int i = 0; i < count; ++i)
        taken.push_back(readings.Take());
    return taken;
}

} // namespace

TEST(AnalogInput, CommandArgumentsInTheirRanges)
{
    struct Case {
        const char* arguments;
        const char* fields; // id low high period noise rate; empty when refused
    } const cases[] = {
        {"163 0 65535 4000 200", "163 0 65535 4000 200 50"},
        {"4095 65535 0 0 65535 1000", "4095 65535 0 0 65535 1000"},
        {"  0   0 0 1 0   1 ", "0 0 0 1 0 1"},
        {"4096 0 65535 4000 200", ""},
        {"163 0 65536 4000 200", ""},
        {"163 0 65535 4000 65536", ""},
        {"163 0 65535 4000 200 0", ""},
        {"163 0 65535 4000 200 1001", ""},
        {"163 0 65535 -1 200", ""},
        {"163 0 65535 99999999999999999999 200", ""},
        {"163 0 65535 4000", ""},
        {"163 0 65535 4000 200 50 7", ""},
        {"0xA3 0 65535 4000 200", ""},
        {"163 0 65535 4000ms 200", ""},
        {"off", ""},
        {"", ""},
    };
    // The cases fix the ranges: id up to 4095, low, high and noise up to 65535, rate 1 to 1000
    // with 50 when left out, period not negative, and low may exceed high. Extra spaces pass, but
    // a seventh field, hex, units, a number too big for a long or too few fields are refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.arguments + "\"");
        const std::optional<AnalogInput> input = ParseAnalogInput(c.arguments);
        EXPECT_EQ(input ? Fields(*input) : "", c.fields);
    }
}

TEST(AnalogInput, SweepsFromLowToHighAndBack)
{
    struct Case {
        int low, high;
        long periodMs, elapsedMs;
        int value;
    } const cases[] = {
        {0, 1000, 1000, 0, 0},
        {0, 1000, 1000, 250, 500},
        {0, 1000, 1000, 500, 1000},
        {0, 1000, 1000, 750, 500},
        {0, 1000, 1000, 999, 2},
        {0, 1000, 1000, 1000, 0},
        {0, 1000, 1000, 1250, 500},
        {100, 200, 4000, 1000, 150},
        {1000, 0, 1000, 500, 0},
        {0, 65535, 4000, 2000, 65535},
        {0, 65535, 3, 1, 43690},
        {0, 65535, 4000, 864'000'000'000L + 1000, 32768},
        {30000, 60000, 0, 1234, 30000},
    };
    // The sweep is a triangle: low at 0, high at half the period, low again at the end. For
    // 0..1000 over 1000 ms, 250 ms gives 500 and 999 ms gives 2; 1250 ms repeats 250. 1000..0 at
    // half period gives 0; a period of 0 holds at low; period 3 at 1 ms gives two thirds of 65535,
    // 43690; and 864e9 + 1000 ms, a whole number of periods plus a quarter, gives 32768.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " every " << c.periodMs << " ms, at "
                                        << c.elapsedMs << " ms");
        EXPECT_EQ(SweepValue(Input(c.low, c.high, c.periodMs, 0, 50), c.elapsedMs), c.value);
    }
}

TEST(AnalogInput, ReadingsFollowTheSweepAtTheRate)
{
    // A rate of 4 per second puts readings 250 ms apart from 0, and each Take returns the sweep at
    // the time that was due, with no noise.
    AnalogReadings readings(Input(0, 1000, 1000, 0, 4), 1);
    std::vector<double> due;
    std::vector<int> taken;
    for (int i = 0; i < 6; ++i) {
        due.push_back(readings.NextDueMs());
        taken.push_back(readings.Take());
    }
    EXPECT_EQ(due, (std::vector<double>{0, 250, 500, 750, 1000, 1250}));
    EXPECT_EQ(taken, (std::vector<int>{0, 500, 1000, 500, 0, 500}));
}

// Resting readings: the noise spreads them over the whole ±N and no further,
// and a reading never leaves 0..65535.
TEST(AnalogInput, NoiseSpreadsOverItsRangeWithinTheScale)
{
    struct Case {
        int value, noise;
        int least, most;
    } const cases[] = {
        {30000, 0, 30000, 30000},
        {30000, 3, 29997, 30003},
        {0, 100, 0, 100},
        {65535, 100, 65435, 65535},
        {32768, 40000, 0, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " ±" << c.noise);
        // Low equal to high with period 0 holds the sweep still, so only noise moves the readings,
        // and 2000 of them should reach both ends of ±N. Ends past the scale are held at it: 0
        // ±100 gives 0..100 and 32768 ±40000 the whole 0..65535.
        AnalogReadings readings(Input(c.value, c.value, 0, c.noise, 1000), 1);
        const std::vector<int> taken = Take(readings, 2000);
        EXPECT_EQ(*std::min_element(taken.begin(), taken.end()), c.least);
        EXPECT_EQ(*std::max_element(taken.begin(), taken.end()), c.most);
    }
}

TEST(AnalogInput, TheSeedDecidesTheNoise)
{
    const AnalogInput input = Input(0, 65535, 4000, 500, 1000);
    // The same input and seed give the same noise, while seed 8 must differ somewhere in 1000
    // readings.
    AnalogReadings first(input, 7), again(input, 7), other(input, 8);
    const std::vector<int> played = Take(first, 1000);
    EXPECT_EQ(Take(again, 1000), played);
    EXPECT_NE(Take(other, 1000), played);
}
