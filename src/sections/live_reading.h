#pragma once
// The board's analog readings as the NumCtrls page shows them, without any
// window: which messages are readings, their recent history (trace, noise,
// range, resting value), the sweep over an input's travel and the gauge's
// spoken text.

#include "exchange/protocol.h"
#include "sections/section_text.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using LiveClock = std::chrono::steady_clock;

// ---- Which messages are readings -----------------------------------------

// The "Event filter" field. Blanks around the number are allowed. An empty
// field lets every input through; a text that is not a decimal number lets
// none through, so that a mistyped filter shows as silence rather than as
// the chatter the user meant to shut out.
class EventFilter {
public:
    explicit EventFilter(std::string_view fieldText);
    bool Passes(std::uint16_t eventId) const;

private:
    bool any = true;
    int eventId = -1; // -1 belongs to no event
};

// Whether the NumCtrls page shows the message: a control event that carries
// a value, from the input the filter lets through.
bool IsShownReading(const DeviceMessage& message, const EventFilter& filter);

// ---- Recent readings -------------------------------------------------------

struct ReadingRange {
    int lowest = 0;
    int highest = 0;
};

// The last ten seconds of one input's readings. A board that reports on
// change only sends nothing while its input rests, so where a question finds
// no reading within its span, the latest reading answers it.
class ReadingHistory {
public:
    static constexpr LiveClock::duration kTraceSpan = std::chrono::seconds(10);
    static constexpr LiveClock::duration kNoiseSpan = std::chrono::seconds(1);
    static constexpr LiveClock::duration kRestSpan = std::chrono::milliseconds(500);
    // Ten seconds at 6500 readings a second; a faster board's trace is shorter.
    static constexpr std::size_t kMaxReadings = 65536;

    // Amortised constant time. A time before the latest counts as the latest.
    void Add(int reading, LiveClock::time_point time);
    // For a change of input: the readings of one do not tell another's noise.
    void Clear();

    // The trace span in `columns` equal slices of time ending at `now`,
    // oldest first: the range of the readings within each, nothing where
    // none came.
    std::vector<std::optional<ReadingRange>> Trace(LiveClock::time_point now, int columns) const;
    // N of "±N", the input's jitter: of the readings of the last second,
    // 95 in 100 lie within N of the input's course there, the mean of the
    // reading and its neighbour on either side. A steady movement leaves that
    // mean where the reading is, so a sweep shows its noise, not its travel;
    // where the input turns or jumps, a reading or two lie off the course and
    // are among the 5 in 100 left out. Readings without a later neighbour
    // yet, and moments without readings, count for nothing; 0 without any.
    // The distances are kept as readings come, so this costs a pass over the
    // second's readings.
    int Noise(LiveClock::time_point now) const;
    // Lowest and highest reading of the trace span, for a zoomed gauge.
    std::optional<ReadingRange> Range(LiveClock::time_point now) const;
    // The mean of the last half second's readings, rounded: where the input
    // rests, such as its centre when a sweep stops.
    std::optional<int> RestingMean(LiveClock::time_point now) const;

private:
    struct Sample {
        LiveClock::time_point time;
        int reading;
        // Three times the distance from the course, once the next reading
        // has come; -1 until then.
        int offCourse = -1;
    };
    using Samples = std::deque<Sample>;

    Samples::const_iterator FirstAfter(LiveClock::time_point since) const;
    // The readings newer than `now - span`, or the latest alone when none is.
    std::pair<Samples::const_iterator, Samples::const_iterator> Recent(LiveClock::time_point now,
                                                                       LiveClock::duration span) const;
    std::optional<ReadingRange> RecentRange(LiveClock::time_point now, LiveClock::duration span) const;

    Samples samples; // oldest first
};

// ---- Sweep -----------------------------------------------------------------

// The travel of an input while the user moves it end to end: the lowest and
// highest reading since the sweep started, noise included. The centre, when
// the page has one, is the history's RestingMean when the sweep stops.
class Sweep {
public:
    void Start();
    void Stop();
    bool IsOn() const { return on; }
    // Widens the range while the sweep is on.
    void Add(int reading);
    // The range of the running or the last sweep; nothing before a reading.
    const std::optional<ReadingRange>& Range() const { return range; }

private:
    bool on = false;
    std::optional<ReadingRange> range;
};

// ---- The gauge's text --------------------------------------------------------

// What a screen reader says of the gauge: "Reading 43981, simulator value
// 0.671, noise ±200", or "Reading 43981, no simulator value, noise ±200"
// under a calibration that gives none.
std::string GaugeSpeech(int reading, const Calibration& calibration, int noise);
