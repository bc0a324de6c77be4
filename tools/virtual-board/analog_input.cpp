/*
 * Turns an analog input's argument text into checked settings and computes its readings.
 * ParseAnalogInput checks each number against the range for its position; SweepValue gives the
 * noiseless triangle value at a time. AnalogReadings::Take evaluates the sweep at the time
 * NextDueMs derives from the count of readings taken, then adds seeded noise, so readings never
 * depend on the wall clock.
 */
#include "analog_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// Accepts a word only when from_chars reads all of it as a decimal long; trailing characters or
// overflow give nothing.
std::optional<long> ReadDecimal(const std::string& word)
{
    long number = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return number;
}

} // namespace

std::optional<AnalogInput> ParseAnalogInput(const std::string& arguments)
{
    // ID, LOW, HIGH, PERIOD, NOISE and RATE, the last of which may be left out.
    constexpr long kLeast[] = {0, 0, 0, 0, 0, 1};
    constexpr long kMost[] = {0xFFF, 0xFFFF, 0xFFFF, std::numeric_limits<long>::max(), 0xFFFF, 1000};
    std::istringstream words(arguments);
    std::vector<long> numbers;
    for (std::string word; words >> word;) {
        const std::optional<long> number = ReadDecimal(word);
        const std::size_t at = numbers.size();
        // A sixth number past RATE makes at equal the table size, so surplus words fail before the
        // range tables would be read past their end.
        if (!number || at == std::size(kLeast) || *number < kLeast[at] || *number > kMost[at])
            return std::nullopt;
        numbers.push_back(*number);
    }
    // Five numbers are the least; a missing RATE keeps its default of 50.
    if (numbers.size() < std::size(kLeast) - 1)
        return std::nullopt;
    AnalogInput input;
    input.id = static_cast<int>(numbers[0]);
    input.low = static_cast<int>(numbers[1]);
    input.high = static_cast<int>(numbers[2]);
    input.periodMs = numbers[3];
    input.noise = static_cast<int>(numbers[4]);
    if (numbers.size() == std::size(kLeast))
        input.rate = static_cast<int>(numbers[5]);
    return input;
}

int SweepValue(const AnalogInput& input, long elapsedMs)
{
    if (input.periodMs == 0)
        return input.low;
    const long phase = elapsedMs % input.periodMs;
    // How far the sweep has gone towards `high`: 0 at the start, 1 at the turn.
    const double toward = 2.0 * static_cast<double>(std::min(phase, input.periodMs - phase)) /
                          static_cast<double>(input.periodMs);
    return input.low + static_cast<int>(std::lround(toward * (input.high - input.low)));
}

double AnalogReadings::NextDueMs() const { return static_cast<double>(taken) * 1000.0 / input.rate; }

int AnalogReadings::Take()
{
    const int swept = SweepValue(input, static_cast<long>(NextDueMs()));
    ++taken;
    const int noise = std::uniform_int_distribution<int>(-input.noise, input.noise)(random);
    return std::clamp(swept + noise, 0, 0xFFFF);
}
