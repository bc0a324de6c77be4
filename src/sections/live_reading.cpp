/*
 * Decides which device messages count as readings and keeps one input's recent readings in a deque
 * ordered by time, from which the trace, noise, range and resting mean are worked out. Add keeps
 * that order and the ten-second, 65536-reading bound, and stores each reading's distance from its
 * neighbours' course once the next reading comes, so Noise only has to pick a percentile.
 * FirstAfter relies on the time order to binary-search the start of a span, and Recent falls back
 * to the latest reading when a span holds none. Sweep widens its own range apart from the history,
 * and GaugeSpeech formats the gauge's spoken line.
 */
#include "sections/live_reading.h"

#include "base/number_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// ---- Which messages are readings -------------------------------------------

namespace {

std::string_view WithoutBlanks(std::string_view text)
{
    // Only spaces and tabs are trimmed: "  12\t" gives "12", and a text of blanks alone gives an
    // empty view.
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The 7- and 8-byte bodies end in a 16-bit value; the shorter ones carry none.
bool CarriesValue(const DeviceMessage& message) { return message.length == 7 || message.length == 8; }

} // namespace

EventFilter::EventFilter(std::string_view fieldText)
{
    const std::string_view text = WithoutBlanks(fieldText);
    // An empty or all-blank field lets every id through.
    any = text.empty();
    // A text that does not parse leaves -1, which no 16-bit id equals, so Passes holds only for
    // the id typed.
    eventId = ParseInteger(text).value_or(-1);
}

bool EventFilter::Passes(std::uint16_t id) const { return any || id == eventId; }

bool IsShownReading(const DeviceMessage& message, const EventFilter& filter)
{
    // Requires a parsed message with a 7- or 8-byte body, not a detect response or the unshown
    // kind, and an id that the filter passes.
    return message.parsed && CarriesValue(message) && message.kind != kDetectResponseKind &&
           message.kind != kUnshownKind && filter.Passes(message.eventId);
}

// ---- Recent readings -------------------------------------------------------

namespace {

void Widen(std::optional<ReadingRange>& range, int reading)
{
    // The first reading sets both ends; later ones only widen them.
    if (!range)
        range = ReadingRange{reading, reading};
    range->lowest = std::min(range->lowest, reading);
    range->highest = std::max(range->highest, reading);
}

} // namespace

void ReadingHistory::Add(int reading, LiveClock::time_point time)
{
    // Clamping a late time to the latest keeps the deque ordered, which FirstAfter's binary search
    // needs.
    if (!samples.empty())
        time = std::max(time, samples.back().time);
    // Drops readings older than the span, and at 65536 drops the oldest so that the push keeps the
    // count at the cap.
    while (!samples.empty() && (samples.front().time <= time - kTraceSpan || samples.size() >= kMaxReadings))
        samples.pop_front();
    samples.push_back({time, reading});
    // The middle reading gets its distance once it has both neighbours: before 100, middle 110,
    // after 130 give |220 - 230| = 10, three times 110 - 340/3.
    if (samples.size() >= 3) {
        const std::int64_t before = samples[samples.size() - 3].reading;
        Sample& middle = samples[samples.size() - 2];
        // reading - (before + reading + after) / 3, times 3
        const std::int64_t offCourse = std::abs(2 * static_cast<std::int64_t>(middle.reading) - before - reading);
        middle.offCourse = static_cast<int>(std::min<std::int64_t>(offCourse, INT_MAX));
    }
}

void ReadingHistory::Clear() { samples.clear(); }

ReadingHistory::Samples::const_iterator ReadingHistory::FirstAfter(LiveClock::time_point since) const
{
    return std::partition_point(samples.begin(), samples.end(),
                                [since](const Sample& s) { return s.time <= since; });
}

std::pair<ReadingHistory::Samples::const_iterator, ReadingHistory::Samples::const_iterator>
ReadingHistory::Recent(LiveClock::time_point now, LiveClock::duration span) const
{
    // Where no reading is newer than now - span, the latest alone answers; an empty history gives
    // an empty pair.
    auto first = FirstAfter(now - span);
    if (first == samples.end() && !samples.empty())
        --first;
    return {first, samples.end()};
}

std::optional<ReadingRange> ReadingHistory::RecentRange(LiveClock::time_point now,
                                                        LiveClock::duration span) const
{
    std::optional<ReadingRange> range;
    const auto [first, last] = Recent(now, span);
    std::for_each(first, last, [&range](const Sample& s) { Widen(range, s.reading); });
    return range;
}

std::vector<std::optional<ReadingRange>> ReadingHistory::Trace(LiveClock::time_point now, int columns) const
{
    std::vector<std::optional<ReadingRange>> trace(static_cast<std::size_t>(std::max(columns, 0)));
    if (trace.empty())
        return trace;
    const LiveClock::time_point start = now - kTraceSpan;
    std::for_each(FirstAfter(start), samples.end(), [&](const Sample& s) {
        // A reading 2.5 s into the span with 100 columns lands in column 25; one at exactly now
        // would be column 100 and is clamped to 99.
        const auto column = std::min<LiveClock::rep>((s.time - start).count() * columns / kTraceSpan.count(),
                                                     columns - 1);
        Widen(trace[static_cast<std::size_t>(column)], s.reading);
    });
    return trace;
}

int ReadingHistory::Noise(LiveClock::time_point now) const
{
    std::vector<int> offCourse;
    std::for_each(FirstAfter(now - kNoiseSpan), samples.end(), [&offCourse](const Sample& s) {
        if (s.offCourse >= 0)
            offCourse.push_back(s.offCourse);
    });
    if (offCourse.empty())
        return 0;
    // The 95th percentile by nearest rank: the smallest distance that at
    // least 95 in 100 do not exceed.
    const std::size_t rank = (offCourse.size() * 95 + 99) / 100;
    const auto at = offCourse.begin() + static_cast<std::ptrdiff_t>(rank - 1);
    std::nth_element(offCourse.begin(), at, offCourse.end());
    // A distance of 10 thirds gives (10 + 1) / 3 = 3, and 2 gives 1, the nearest whole number.
    return static_cast<int>((static_cast<std::int64_t>(*at) + 1) / 3); // thirds, rounded
}

std::optional<ReadingRange> ReadingHistory::Range(LiveClock::time_point now) const
{
    return RecentRange(now, kTraceSpan);
}

std::optional<int> ReadingHistory::RestingMean(LiveClock::time_point now) const
{
    const auto [first, last] = Recent(now, kRestSpan);
    if (first == last)
        return std::nullopt;
    double sum = 0.0;
    std::for_each(first, last, [&sum](const Sample& s) { sum += s.reading; });
    // Rounded to the nearest integer, halves away from zero: readings 10 and 11 give 11.
    return static_cast<int>(std::lround(sum / static_cast<double>(last - first)));
}

// ---- Sweep -----------------------------------------------------------------

void Sweep::Start()
{
    on = true;
    // A new sweep forgets the range of the last one.
    range.reset();
}

void Sweep::Stop() { on = false; }

void Sweep::Add(int reading)
{
    if (on)
        Widen(range, reading);
}

// ---- The gauge's text --------------------------------------------------------

std::string GaugeSpeech(int reading, const Calibration& calibration, int noise)
{
    // Where SimulatorValue gives no finite number, the spoken line says so instead of printing it.
    const double value = SimulatorValue(calibration, reading);
    if (!std::isfinite(value))
        return FormatSection("Reading %d, no simulator value, noise \u00b1%d", {reading, noise});
    return FormatSection("Reading %d, simulator value %s, noise \u00b1%d",
                         {reading, SimulatorValueText(value), noise});
}
