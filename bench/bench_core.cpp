// In-process figures: the message assembler's throughput and one link-timer
// tick's work, with the heap allocations each makes, and the opening of a
// large plugin file. Prints one line per figure: metric, value, goal, pass.

#include "bench_rows.h"
#include "allocations.h"
#include "exchange/link_schedule.h"
#include "exchange/output_memory.h"
#include "exchange/protocol.h"
#include "sections/plugin_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// What a busy board sends: events of every length, detect responses,
// acknowledgements, line ends and some junk.
std::string MixedStream()
{
    const char* pieces[] = {"{1A3}", "{20C8}", "{1A3F00D}", "{B0011234}", "{F01}", "!", "\r\n",
                            "{A05}", "boot v1.2 ok", "{3FF}", "{}"};
    std::string stream;
    while (stream.size() < 64 * 1024)
        for (const char* piece : pieces)
            stream += piece;
    return stream;
}

struct CountingSink {
    std::size_t messages = 0, acknowledgements = 0;
    void Message(const DeviceMessage& m) { messages += m.parsed; }
    void Acknowledgement() { ++acknowledgements; }
};

// The stream in blocks of up to 1000 bytes, as the receive thread reads them.
void FeedAll(MessageAssembler& assembler, const std::string& stream, CountingSink& sink)
{
    for (std::size_t at = 0; at < stream.size(); at += 1000)
        assembler.Feed(stream.data() + at, static_cast<int>(std::min<std::size_t>(1000, stream.size() - at)), sink);
}

// Allocations made while feeding the stream `rounds` times, outside any
// benchmark machinery.
std::size_t FeedAllocations(int rounds)
{
    const std::string stream = MixedStream();
    MessageAssembler assembler;
    CountingSink sink;
    const std::size_t before = AllocationCount();
    for (int i = 0; i < rounds; ++i)
        FeedAll(assembler, stream, sink);
    return AllocationCount() - before;
}

void AssemblerFeed(benchmark::State& state)
{
    const std::string stream = MixedStream();
    MessageAssembler assembler;
    CountingSink sink;
    for (auto _ : state) {
        FeedAll(assembler, stream, sink);
        benchmark::DoNotOptimize(sink.messages);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(AssemblerFeed);

// One active tick of the link timer without the port: the sizes, the
// schedule, the test-data copy and the frames handed to `write`.
template <class Write>
void OneTick(OutputMemory& memory, LinkSchedule& schedule, Write&& write)
{
    const int numeric = MemorySize("128", kNumericCapacity);
    const int discrete = MemorySize("64", kDiscreteCapacity);
    const TickPlan plan = schedule.NextTick(Page::Indication);
    memory.CopyTestData(1, 2, 6, 4, "ABCD", numeric, discrete);
    if (plan.numericFrame)
        memory.SendNumeric(numeric, write);
    if (plan.discreteFrame)
        memory.SendDiscrete(discrete, write);
}

void TickWork(benchmark::State& state)
{
    OutputMemory memory;
    LinkSchedule schedule;
    schedule.Start();
    for (int i = 0; i < 49; ++i)
        schedule.NextTick(Page::Indication);
    std::size_t sent = 0;
    const auto write = [&sent](const char* data, int length) {
        benchmark::DoNotOptimize(data);
        sent += static_cast<std::size_t>(length);
        return length;
    };
    for (auto _ : state)
        OneTick(memory, schedule, write);
    benchmark::DoNotOptimize(sent);
}

// Allocations made by `ticks` active ticks, outside any benchmark machinery.
std::size_t TickAllocations(int ticks)
{
    OutputMemory memory;
    LinkSchedule schedule;
    schedule.Start();
    const auto write = [](const char*, int length) { return length; };
    const std::size_t before = AllocationCount();
    for (int i = 0; i < 49 + ticks; ++i)
        OneTick(memory, schedule, write);
    return AllocationCount() - before;
}
BENCHMARK(TickWork);

// A plugin file of 100,000 sections as a large cockpit's would look: mostly
// [Key] sections, some [IND], [Inp] and [Axis] ones, every tenth behind a
// remarks block, and outputs and axes shared often enough to make problems.
constexpr int kLargeFileSections = 100000;

std::string LargePluginFile()
{
    const std::string rule(45, '#');
    std::string text;
    char section[256];
    for (int i = 0; i < kLargeFileSections; ++i) {
        if (i % 10 == 0)
            text += rule + "\r\n# Some comment (remove all to omit comments)\r\n" + rule + "\r\n";
        const int kind = i % 20;
        if (kind < 14)
            std::snprintf(section, sizeof section,
                          "[Key%04d]\r\nmode: command\r\ncommand: sim/lights/landing_lights_toggle\r\n\r\n", i);
        else if (kind < 16)
            std::snprintf(section, sizeof section,
                          "[IND speed %d]\r\nmode: datarefPoll\r\ndataref: sim/cockpit2/gauges/airspeed\r\n"
                          "type: float\r\ndevadr: %d\r\npos: %d\r\nlen: 5\r\n\r\n",
                          i, i % 48, i % 40);
        else if (kind < 17)
            std::snprintf(section, sizeof section,
                          "[IND lamp %d]\r\nmode: datarefPoll\r\ndataref: sim/annunciators/gear\r\ntype: int\r\n"
                          "pos: %d\r\n\r\n",
                          i, i % 1024);
        else if (kind < 19)
            std::snprintf(section, sizeof section,
                          "[Inp%d]\r\nmode: input\r\ndataref: sim/flightmodel/trim\r\ntype: float\r\n"
                          "factor:     0.00098\r\noffset:      0\r\n\r\n",
                          i);
        else
            std::snprintf(section, sizeof section,
                          "[Axis throttle %d]\r\nmode: input\r\ndataref: sim/throttle\r\ntype: float\r\naxis: %d\r\n"
                          "factor:     0.00196\r\noffset:    512\r\n\r\n",
                          i, i % 16);
        text += section;
    }
    return text;
}

// Opening the file as the program does: read, cut into sections, indexed
// and checked for problems.
void PluginFileOpen(benchmark::State& state)
{
    char folder[] = "/tmp/bench-plugin-XXXXXX";
    const std::string path = std::string(mkdtemp(folder)) + "/plugin.ini";
    std::ofstream(path, std::ios::binary) << LargePluginFile();
    std::size_t sections = 0;
    for (auto _ : state) {
        std::string why;
        const std::optional<PluginFile> file = PluginFile::Read(path, why);
        sections = file ? file->Sections().size() : 0;
        benchmark::DoNotOptimize(sections);
    }
    state.counters["sections"] = static_cast<double>(sections);
    std::filesystem::remove_all(folder);
}
BENCHMARK(PluginFileOpen)->Unit(benchmark::kMillisecond);

// Keeps the median of the repetitions.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run;
    }
    std::map<std::string, Run> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    std::FILE* console = std::freopen("/dev/null", "w", stderr); // keep the row output clean
    (void)console;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& feed = reporter.medians.at("AssemblerFeed");
    const double mbPerSecond = feed.counters.at("bytes_per_second") / 1e6;
    const double feedAllocations = static_cast<double>(FeedAllocations(100));
    char value[96];
    std::snprintf(value, sizeof value, "%.0f MB/s, %.0f allocations in 6.5 MB", mbPerSecond, feedAllocations);
    PrintRow("assembler + parse throughput", value, ">= 100 MB/s, no allocation", mbPerSecond >= 100 && feedAllocations == 0);

    const auto& tick = reporter.medians.at("TickWork");
    const double tickMicroseconds = tick.GetAdjustedRealTime() / 1000.0; // reported in ns
    const double tickAllocations = static_cast<double>(TickAllocations(10000));
    std::snprintf(value, sizeof value, "%.3f us, %.0f allocations in 10000 ticks", tickMicroseconds, tickAllocations);
    PrintRow("tick work", value, "<= 2 us, no allocation", tickMicroseconds <= 2 && tickAllocations == 0);

    const auto& open = reporter.medians.at("PluginFileOpen");
    const double openMilliseconds = open.GetAdjustedRealTime(); // reported in ms
    const double sections = open.counters.at("sections");
    std::snprintf(value, sizeof value, "%.0f ms, %.0f sections", openMilliseconds, sections);
    PrintRow("plugin file open, 100000 sections", value, "<= 300 ms",
             sections == kLargeFileSections && openMilliseconds <= 300);
    return 0;
}
