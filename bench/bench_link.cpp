// End-to-end figures with the real dialog under a virtual X server and a
// pseudo-terminal as the board. Prints one line per figure: metric, value,
// goal, pass. Each figure is the median of several runs.

#include "base/control_roles.h"
#include "bench_rows.h"
#include "dialog_access.h"
#include "event_stream.h"
#include "output_capture.h"
#include "pseudo_board.h"
#include "x11_window.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/notebook.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Declared for posix_spawn, which passes this process's environment on to the helper program in
// StartUp.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// OnInit does nothing, so main can bring the toolkit up with wxEntryStart and no main window; each
// benchmark builds and destroys its own dialog.
class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};


// Takes the values by copy, so sorting leaves the caller's vector as it was. For an even count it
// returns the upper middle: {1, 2, 3, 4} gives 3. An empty vector gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The index is p times the count, truncated and clamped to the last element. For 250 latencies and
// p = 0.99, 247.5 truncates to 247: the third largest value. For 120 readings it is 118: the
// second largest.
double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// Runs a nested event loop that a one-shot timer ends after `length`, so that queued events,
// timers and paints are delivered while a benchmark waits. The length is cut to whole
// milliseconds.
void RunEventLoop(Clock::duration length)
{
    wxEventLoop loop;
    wxTimer stopper;
    stopper.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    stopper.StartOnce(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(length).count()));
    loop.Run();
}

// Process CPU time, user and system.
Clock::duration CpuTime()
{
    // RUSAGE_SELF counts every thread of the process, so the sender and clicker threads of the
    // flood are included in the figure.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) { return std::chrono::microseconds(t.tv_sec * 1000000LL + t.tv_usec); };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// Looks the control up by the name NameOf gives the id, among the dialog's children. The lookup
// yields null when no such control exists or it is of another type. Callers use the result
// directly, so the id must name a control of type T.
template <class T>
T* Control(loggerDialog& dialog, ControlId id)
{
    return dynamic_cast<T*>(wxWindow::FindWindowByName(NameOf(id), &dialog));
}

// The event goes through the button's own handler synchronously, so whatever the click does has
// been done when Click returns.
void Click(loggerDialog& dialog, ControlId id)
{
    auto* button = Control<wxButton>(dialog, id);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// A dialog with its port open on a pseudo-terminal, past the reset second.
struct OpenLink {
    // The order matters: the port box must hold the pseudo-terminal's path before Open is clicked.
    // Then 1.1 s of event loop carry the link past the reset second, and the board is drained
    // before any figure is taken.
    OpenLink()
    {
        dialog = std::make_unique<loggerDialog>(nullptr);
        Control<wxComboBox>(*dialog, kPortBox)->SetValue(board.SlavePath());
        Click(*dialog, kOpenButton);
        RunEventLoop(1100ms);
        board.Drain();
    }
    // Closes the port through the dialog's own button before the dialog is destroyed, while the
    // board is still alive.
    ~OpenLink()
    {
        Click(*dialog, kCloseButton);
        dialog.reset();
    }
    void ShowPage(Page page) const { Control<wxNotebook>(*dialog, kNotebook)->SetSelection(IndexOf(page)); }

    // Declared before `dialog`, so the pseudo-terminal exists before the dialog is made and
    // outlives it.
    PseudoBoard board;
    std::unique_ptr<loggerDialog> dialog;
};

// The figures are collected here and printed only at the end of main, after the toolkit has been
// cleaned up.
BenchTable rows;

void Report(const char* metric, const std::string& value, const char* goal, bool pass)
{
    rows.Add(metric, value, goal, pass);
}

// ---- byte-to-field latency ---------------------------------------------------------

void ByteToFieldLatency()
{
    const OutputCapture quiet; // the console lines go nowhere
    OpenLink link;
    auto* evid = Control<wxTextCtrl>(*link.dialog, kEventIdField);
    constexpr int kEvents = 250;
    // Indexed by identifier. With 250 events and identifiers i mod 256, each slot is used once.
    std::vector<Clock::time_point> sent(256), shown(256);
    // Stamps the moment the field shows a parseable identifier. Skip lets the control's own
    // handling of the event go on.
    evid->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) {
        long id = 0;
        if (e.GetString().ToLong(&id) && id >= 0 && id < 256)
            shown[static_cast<std::size_t>(id)] = Clock::now();
        e.Skip();
    });
    std::vector<double> latencies;
    for (int i = 0; i < kEvents; ++i) {
        const int id = i % 256;
        sent[id] = Clock::now();
        link.board.Send(EventBody(id));
        // Polls in 1 ms loop slices until the field shows this identifier or 200 ms have passed.
        const auto deadline = Clock::now() + 200ms;
        while (shown[id] < sent[id] && Clock::now() < deadline)
            RunEventLoop(1ms);
        latencies.push_back(Milliseconds(shown[id] - sent[id]));
    }
    const double median = Median(latencies), p99 = Percentile(latencies, 0.99);
    Report("byte-to-field latency", Format("median %.2f ms, p99 %.2f ms", median, p99),
           "median <= 2 ms, p99 <= 10 ms", median <= 2 && p99 <= 10);
}

// A reading's way to NumCtrls on screen: its "Current value" field, and the
// gauge drawn with it.
void ByteToGaugeLatency()
{
    OpenLink link;
    link.ShowPage(Page::NumCtrls);
    // The dialog is shown and given 300 ms to be mapped and painted, so later paints of the gauge
    // come from readings.
    link.dialog->Show();
    RunEventLoop(300ms);
    auto* value = Control<wxTextCtrl>(*link.dialog, kInputCurrentValueField);
    wxWindow* gauge = Control<wxWindow>(*link.dialog, kReadingGauge);
    Clock::time_point written, drawn;
    value->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) {
        written = Clock::now();
        e.Skip();
    });
    // The paint time stands for the gauge reaching the screen. Skip lets the gauge's own painting
    // run after the stamp.
    gauge->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        drawn = Clock::now();
        e.Skip();
    });
    constexpr int kReadings = 120;
    std::vector<double> toField, toGauge;
    for (int i = 0; i < kReadings; ++i) {
        RunEventLoop(40ms); // a quiet frame or two, as between a knob's steps
        const auto sent = Clock::now();
        // Each reading differs from the last, so the field changes and fires a text event. Reading
        // 0 is 1000, sent as {1A303E8}.
        link.board.Send(Format("{1A3%04X}", 1000 + i));
        const auto deadline = sent + 500ms;
        // Both stamps must be newer than this send. Until the first reading arrives they hold the
        // clock's epoch.
        while ((written < sent || drawn < sent) && Clock::now() < deadline)
            RunEventLoop(1ms);
        toField.push_back(Milliseconds(written - sent));
        toGauge.push_back(Milliseconds(drawn - sent));
    }
    link.dialog->Hide();
    // The gauge is drawn at the display's next frame; the toolkit's frame
    // clock now and then lets one pass, which the p99 shows.
    const double fieldMedian = Median(toField), gaugeMedian = Median(toGauge);
    // The pass depends on the two medians only; the gauge's p99 is reported but not judged.
    Report("byte-to-gauge latency, NumCtrls",
           Format("field median %.2f ms, gauge median %.2f ms, p99 %.2f ms", fieldMedian, gaugeMedian,
                  Percentile(toGauge, 0.99)),
           "field median <= 2 ms, gauge median within a frame (17 ms)", fieldMedian <= 2 && gaugeMedian <= 17);
}

// ---- line-rate flood ----------------------------------------------------------------

struct FloodResult {
    // clickMs is the slowest click of a run, backlogMs is how long the field kept changing after
    // the last send, and cpuPercent is process CPU over wall time.
    bool allApplied;
    double clickMs, backlogMs, cpuPercent;
};

FloodResult FloodOnce()
{
    const OutputCapture console;
    OpenLink link;
    auto* evid = Control<wxTextCtrl>(*link.dialog, kEventIdField);
    // 2090 events a second for 10 s: 20900 events in all.
    constexpr int kPerSecond = 2090, kSeconds = 10, kTotal = kPerSecond * kSeconds;
    // The field is written once per block the receive thread hands over.
    Clock::time_point lastApplied;
    evid->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) { lastApplied = Clock::now(); e.Skip(); });
    // Each call rescans the whole captured console text.
    const auto echoedAll = [&console] { return EchoesEveryEventInOrder(console.Text(), kTotal); };

    // Clicks queued from outside, as the window system would deliver them,
    // to a button of a page the user has looked at before.
    link.ShowPage(Page::Indication);
    // Indication is shown first, then DiscrCtrls, which stays the current page through the flood.
    link.ShowPage(Page::DiscrCtrls);
    std::vector<double> clicks;
    const int preset = Control<wxButton>(*link.dialog, kPresetButtons[0])->GetId();
    link.dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        // The clicker stores the steady clock's tick count in the event's extra long. Here it is
        // rebuilt into a time point, to measure queue-to-handling delay.
        clicks.push_back(Milliseconds(Clock::now() - Clock::time_point(Clock::duration(e.GetExtraLong()))));
        e.Skip();
    }, preset);

    std::atomic<bool> done{false};
    Clock::time_point lastSent;
    std::thread sender([&] {
        const auto start = Clock::now();
        // Events go out in bursts of up to 21, each due at i/2090 s after the start. The second
        // burst (i = 21) is due at 10047 µs, about 100 bursts a second. The 996th and last burst
        // carries 5 events.
        for (int i = 0; i < kTotal;) {
            const auto due = start + std::chrono::microseconds(1000000LL * i / kPerSecond);
            std::this_thread::sleep_until(due);
            std::string burst;
            for (int n = 0; n < 21 && i < kTotal; ++n, ++i)
                burst += EventBody(i);
            link.board.Send(burst);
        }
        // lastSent is written before the atomic `done` is set, so a thread that sees `done` true
        // also sees it.
        lastSent = Clock::now();
        done = true;
    });
    // Every 500 ms, queues a heap-allocated click from this thread; wxQueueEvent takes the event
    // over. The dialog handles it only when the main thread runs its loop.
    std::thread clicker([&] {
        while (!done) {
            std::this_thread::sleep_for(500ms);
            auto* click = new wxCommandEvent(wxEVT_BUTTON, preset);
            click->SetExtraLong(static_cast<long>(Clock::now().time_since_epoch().count()));
            wxQueueEvent(link.dialog.get(), click);
        }
    });
    const auto cpuBefore = CpuTime();
    const auto wallBefore = Clock::now();
    // Waits until the sender has finished and the console echoes every event. It gives up 2 s
    // after the last send if the echo never completes.
    while (!done || !echoedAll()) {
        RunEventLoop(20ms);
        if (done && Clock::now() - lastSent > 2s)
            break;
    }
    // For example, 3 s of CPU over 10 s of wall time reports 30 %.
    const double cpu = 100.0 * Milliseconds(CpuTime() - cpuBefore) / Milliseconds(Clock::now() - wallBefore);
    sender.join();
    clicker.join();
    // Lets events still queued after the joins, such as a last click, be handled before the field
    // is read.
    RunEventLoop(50ms);

    // The last event's identifier is 20899 mod 256 = 163, so the field must read "163".
    const bool lastInField = evid->GetValue() == wxString::Format("%d", (kTotal - 1) % 256);
    FloodResult result;
    result.allApplied = echoedAll() && lastInField;
    // A run without a handled click scores 1e9 ms, which fails the 50 ms goal.
    result.clickMs = clicks.empty() ? 1e9 : *std::max_element(clicks.begin(), clicks.end());
    // If the field last changed before the last send, the backlog counts as 0.
    result.backlogMs = std::max(0.0, Milliseconds(lastApplied - lastSent));
    result.cpuPercent = cpu;
    return result;
}

void LineRateFlood()
{
    std::vector<double> click, backlog, cpu;
    bool allApplied = true;
    // The figures are medians of three runs, but "all applied" needs every run to pass.
    for (int run = 0; run < 3; ++run) {
        const FloodResult r = FloodOnce();
        allApplied = allApplied && r.allApplied;
        click.push_back(r.clickMs);
        backlog.push_back(r.backlogMs);
        cpu.push_back(r.cpuPercent);
    }
    Report("line-rate flood: all events applied", allApplied ? "yes" : "no", "every event, in order", allApplied);
    Report("line-rate flood: click during flood", Format("%.1f ms", Median(click)), "<= 50 ms", Median(click) <= 50);
    Report("line-rate flood: backlog after flood", Format("%.1f ms", Median(backlog)), "<= 100 ms", Median(backlog) <= 100);
    Report("line-rate flood: CPU", Format("%.1f %% of a core", Median(cpu)), "<= 30 %", Median(cpu) <= 30);
}

// ---- GUI time per tick with a saturated or stuck port -----------------------------------

// The longest tick while the board reads `bytesPerSecond` (0: not at all),
// and whether what it received was made of whole frames.
std::pair<double, bool> TickTimeWhileBoardReads(int bytesPerSecond)
{
    const OutputCapture quiet;
    OpenLink link;
    // With the dialog's own timer stopped, ticks run only from the loop below, each timed on its
    // own.
    DialogInspector::LinkTimer(*link.dialog).Stop();
    // These sizes set the frame lengths checked below: 384 + 5 = 389 for {7SG…} and 1024 + 5 =
    // 1029 for {LED…}.
    Control<wxComboBox>(*link.dialog, kNumericSizeBox)->SetValue("384");
    Control<wxComboBox>(*link.dialog, kDiscreteSizeBox)->SetValue("1024");
    link.ShowPage(Page::Indication);
    std::atomic<bool> done{false};
    std::string received;
    // Every 100 ms it reads up to a tenth of the rate from the master side: 96 bytes at 960 B/s.
    // At rate 0 it reads nothing, so the port fills. `received` is touched only by this thread
    // until the join.
    std::thread reader([&] {
        while (!done) {
            std::this_thread::sleep_for(100ms);
            if (bytesPerSecond > 0) {
                std::string chunk;
                char byte;
                for (int i = 0; i < bytesPerSecond / 10 && read(link.board.Master(), &byte, 1) == 1; ++i)
                    chunk += byte;
                received += chunk;
            }
        }
    });
    double longest = 0;
    // 299 timed ticks, each followed by 20 ms of event loop.
    for (int tick = 0; tick < 49 + 250; ++tick) {
        const auto before = Clock::now();
        DialogInspector::Tick(*link.dialog);
        longest = std::max(longest, Milliseconds(Clock::now() - before));
        RunEventLoop(20ms);
    }
    done = true;
    reader.join();
    // Whole frames: every piece between braces is one of the three frames.
    bool whole = true;
    // Every piece from a brace to the next closing brace must be one of the three frames. With
    // nothing received, the result stays whole.
    std::size_t at = received.find('{');
    while (at != std::string::npos) {
        const std::size_t end = received.find('}', at);
        if (end == std::string::npos)
            break; // the last frame is still on its way
        const std::string frame = received.substr(at, end - at + 1);
        whole = whole && (frame == "{DET}" || (frame.rfind("{7SG", 0) == 0 && frame.size() == 389) ||
                          (frame.rfind("{LED", 0) == 0 && frame.size() == 1029));
        at = received.find('{', end);
    }
    return {longest, whole};
}

void TickTimeWithSaturatedPort()
{
    // 960 B/s is measured first, then a board that reads nothing.
    for (int rate : {960, 0}) {
        std::vector<double> longest;
        bool whole = true;
        for (int run = 0; run < 3; ++run) {
            const auto [ms, ok] = TickTimeWhileBoardReads(rate);
            longest.push_back(ms);
            whole = whole && ok;
        }
        Report(rate ? "GUI time per tick, board reads 960 B/s" : "GUI time per tick, board reads nothing",
               Format("%.2f ms longest", Median(longest)) + (whole ? ", frames whole" : ", CUT FRAMES"),
               "<= 5 ms, frames whole", Median(longest) <= 5 && whole);
    }
}

// ---- idle cost ---------------------------------------------------------------------------

void IdleCost()
{
    std::vector<double> percent;
    for (int run = 0; run < 3; ++run) {
        const OutputCapture quiet;
        OpenLink link; // on DiscrCtrls: only detect requests go out
        const auto cpuBefore = CpuTime();
        const auto wallBefore = Clock::now();
        // Process CPU over 10 s of wall time with the port open. The figure is the median of three
        // runs.
        RunEventLoop(10s);
        percent.push_back(100.0 * Milliseconds(CpuTime() - cpuBefore) / Milliseconds(Clock::now() - wallBefore));
    }
    Report("idle cost, port open, board silent", Format("%.2f %% of a core", Median(percent)), "<= 2 %",
           Median(percent) <= 2);
}

// ---- start-up --------------------------------------------------------------------------------

void StartUp()
{
    std::vector<double> times;
    X11Session x11;
    // Without an X connection no run happens, `times` stays empty, and the figure fails.
    for (int run = 0; run < 5 && x11.Connected(); ++run) {
        char* argv[] = {const_cast<char*>(HELPER_PROGRAM), nullptr};
        pid_t pid = 0;
        // The clock starts before the spawn, so process start-up is part of the figure.
        const auto start = Clock::now();
        if (posix_spawn(&pid, HELPER_PROGRAM, nullptr, nullptr, argv, environ) != 0)
            break;
        // Waits up to 10 s for the helper's window. The time is recorded even when the wait runs
        // out.
        const unsigned long window = x11.WaitForWindow(pid, "Config helper", 10s);
        times.push_back(Milliseconds(Clock::now() - start));
        if (window)
            x11.RequestClose(window);
        // Reaps the helper before the next run.
        waitpid(pid, nullptr, 0);
    }
    Report("start-up to dialog mapped", Format("%.0f ms", Median(times)), "<= 500 ms", !times.empty() && Median(times) <= 500);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    // Takes the character type from the environment.
    std::setlocale(LC_CTYPE, "");
    // wxEntryStart fails when there is no display to connect to.
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "bench_link: no display\n");
        return 1;
    }
    ByteToFieldLatency();
    ByteToGaugeLatency();
    LineRateFlood();
    TickTimeWithSaturatedPort();
    IdleCost();
    StartUp();
    wxTheApp->OnExit();
    wxEntryCleanup();
    // Printed last, once no dialog can write to standard output any more.
    rows.Print();
    return 0;
}
