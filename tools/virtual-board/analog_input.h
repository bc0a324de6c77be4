#pragma once
// An analog input the board plays, as a potentiometer turned slowly from one
// end to the other and back: a triangle sweep with uniform noise, read at a
// steady rate. Reading k is taken k / rate seconds after the start, so the
// readings follow from the settings and the noise's seed alone.

#include <optional>
#include <random>
#include <string>

struct AnalogInput {
    int id = 0;        // event identifier, 0 to 4095
    int low = 0;       // where the sweep starts,
    int high = 0;      // where it turns half a period later
    long periodMs = 0; // 0: no sweep, the input rests at `low`
    int noise = 0;     // each reading is off by up to this much either way
    int rate = 50;     // readings a second, 1 to 1000
};

// The arguments "ID LOW HIGH PERIOD NOISE [RATE]" in decimal; nothing when
// one is missing, out of range or followed by more.
std::optional<AnalogInput> ParseAnalogInput(const std::string& arguments);

// The sweep's value `elapsedMs` after its start, without noise.
int SweepValue(const AnalogInput& input, long elapsedMs);

class AnalogReadings {
public:
    AnalogReadings(const AnalogInput& input, unsigned seed) : input(input), random(seed) {}

    const AnalogInput& Input() const { return input; }

    // When the next reading is due, in milliseconds after the start.
    double NextDueMs() const;

    // The next reading: the sweep at its time plus noise, kept to 0..65535.
    int Take();

private:
    AnalogInput input;
    std::minstd_rand random;
    long taken = 0;
};
