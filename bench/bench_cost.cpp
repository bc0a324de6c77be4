// The program's cost against the toolkit's floor, measured side by side in
// one run: the floor program (one dialog, one text field, a 20 ms timer doing
// nothing) and the real dialog, each in a process of its own under the same
// virtual X server, at the same time where they can be. CPU is the processes'
// own time on a core, which other work on the machine disturbs far less than
// it does wall time. Prints one line per figure: metric, value, goal, pass.
//
// The same executable is also the guest that holds the real dialog:
//   bench_cost --guest [PORT [PAGE [INI]]]  the dialog, opening PORT when given,
//                               with notebook page PAGE in front and the
//                               plugin's file INI open; on close
//                               it reports its event monitor fields and the
//                               NumCtrls reading on standard error.

#include "bench_rows.h"
#include "event_stream.h"
#include "pseudo_board.h"
#include "x11_window.h"

#include "app/dialog.h"
#include "base/control_roles.h"
#include "console/log.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// ---- the guest ------------------------------------------------------------------------

class GuestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

template <class T>
T* Control(wxWindow& dialog, ControlId id)
{
    return dynamic_cast<T*>(wxWindow::FindWindowByName(NameOf(id), &dialog));
}

// Empty for a field on a page that never came to the front, and so was
// never built.
std::string FieldText(wxWindow& dialog, ControlId id)
{
    const auto* field = Control<wxTextCtrl>(dialog, id);
    return field ? field->GetValue().utf8_string() : std::string();
}

int RunGuest(const char* port, int page, const char* pluginFile)
{
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_NUMERIC, "C");
    // The log lines stand for the console's: the check of the order reads them.
    SendUnshownLinesTo(STDOUT_FILENO);
    loggerDialog dialog(nullptr, wxID_ANY, pluginFile ? pluginFile : "");
    if (port) {
        dialog.CallAfter([&dialog, port, page] {
            Control<wxNotebook>(dialog, kNotebook)->SetSelection(static_cast<std::size_t>(page));
            Control<wxComboBox>(dialog, kPortBox)->SetValue(port);
            auto* open = Control<wxButton>(dialog, kOpenButton);
            wxCommandEvent click(wxEVT_BUTTON, open->GetId());
            click.SetEventObject(open);
            open->GetEventHandler()->ProcessEvent(click);
        });
    }
    dialog.ShowModal();
    std::fflush(stdout);
    std::fprintf(stderr, "bench: evid=%s\nbench: body=%s\nbench: reading=%s\n",
                 FieldText(dialog, kEventIdField).c_str(), FieldText(dialog, kEventBodyField).c_str(),
                 FieldText(dialog, kInputCurrentValueField).c_str());
    return 0;
}

// ---- measuring another process ------------------------------------------------------------

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A figure of each of process `pid`'s threads so far, by thread, as
// `read` takes it from the thread's file `name` under /proc.
using ThreadFigures = std::map<std::string, double>;
template <class Read>
ThreadFigures PerThread(pid_t pid, const char* name, Read read)
{
    ThreadFigures figures;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream file(task.path() / name);
        figures[task.path().filename()] = read(file);
    }
    return figures;
}

// How much the threads there are now added since `before`: a thread that
// ended meanwhile takes its figure with it, which must not make the sum
// shrink.
double GrownSince(const ThreadFigures& before, const ThreadFigures& now)
{
    double grown = 0;
    for (const auto& [thread, figure] : now) {
        const auto earlier = before.find(thread);
        grown += figure - (earlier == before.end() ? 0 : earlier->second);
    }
    return grown;
}

// CPU time of each of process `pid`'s threads so far, in seconds: the
// scheduler's own account, in nanoseconds. (The user and system times of
// /proc/PID/stat come in 10 ms steps, as coarse as an idle program's whole
// cost over a window.)
ThreadFigures CpuTimes(pid_t pid)
{
    return PerThread(pid, "schedstat", [](std::ifstream& file) {
        unsigned long long nanoseconds = 0;
        file >> nanoseconds;
        return static_cast<double>(nanoseconds) / 1e9;
    });
}

// CPU seconds of process `pid` since `before`.
double CpuSecondsSince(pid_t pid, const ThreadFigures& before) { return GrownSince(before, CpuTimes(pid)); }

// Context switches of each of process `pid`'s threads so far: each time a
// thread sleeps and wakes again, and each time it is made to wait for another.
ThreadFigures ContextSwitches(pid_t pid)
{
    return PerThread(pid, "status", [](std::ifstream& file) {
        double switches = 0;
        for (std::string line; std::getline(file, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::stod(line.substr(line.find(':') + 1));
        return switches;
    });
}

// Resident size of process `pid`, in MB.
double ResidentMb(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string sandbox;   // where the guests' output goes
int guestCount = 0;

// A program under measurement: its process, its mapped window, what it printed.
struct Process {
    pid_t pid = 0;
    unsigned long window = 0;
    std::string out, err;
    Clock::duration startUp{};
};

// The environment with `changed` ("NAME=value") in place of what it holds of those names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changed)
{
    std::vector<std::string> variables = changed;
    for (char** v = environ; *v; ++v) {
        const std::string variable = *v;
        const std::string name = variable.substr(0, variable.find('=') + 1);
        if (std::none_of(changed.begin(), changed.end(), [&](const std::string& c) { return c.rfind(name, 0) == 0; }))
            variables.push_back(variable);
    }
    return variables;
}

Process Start(X11Session& x11, std::vector<std::string> args, const char* title,
              const std::vector<std::string>& changedEnvironment = {})
{
    Process p;
    const int n = ++guestCount;
    p.out = sandbox + "/out" + std::to_string(n);
    p.err = sandbox + "/err" + std::to_string(n);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = EnvironmentWith(changedEnvironment);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const auto start = Clock::now();
    if (posix_spawn(&p.pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0)
        p.pid = 0;
    posix_spawn_file_actions_destroy(&files);
    if (p.pid)
        p.window = x11.WaitForWindow(p.pid, title, 20s);
    p.startUp = Clock::now() - start;
    return p;
}

// Closes the window as a close box does and waits for the process to end.
void Stop(X11Session& x11, Process& p)
{
    if (!p.pid)
        return;
    if (p.window)
        x11.RequestClose(p.window);
    const auto deadline = Clock::now() + 20s;
    int status = 0;
    while (waitpid(p.pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, &status, 0);
        }
        std::this_thread::sleep_for(20ms);
    }
    p.pid = 0;
}

// What a process costs over one window of wall time: its CPU share in
// percent of a core, and its threads' wake-ups a second.
struct Cost {
    double cpuPercent, wakeUps;
};

std::vector<Cost> CostOver(const std::vector<Process*>& processes, Clock::duration window)
{
    std::vector<ThreadFigures> cpuBefore, switchesBefore;
    for (const Process* p : processes) {
        cpuBefore.push_back(CpuTimes(p->pid));
        switchesBefore.push_back(ContextSwitches(p->pid));
    }
    const auto start = Clock::now();
    std::this_thread::sleep_for(window);
    const double wall = Seconds(Clock::now() - start);
    std::vector<Cost> costs;
    for (std::size_t i = 0; i < processes.size(); ++i)
        costs.push_back({100.0 * CpuSecondsSince(processes[i]->pid, cpuBefore[i]) / wall,
                         GrownSince(switchesBefore[i], ContextSwitches(processes[i]->pid)) / wall});
    return costs;
}

// The board's side: whatever the program sends is read and dropped, as a
// silent board's serial driver would take it.
class SilentBoard {
public:
    SilentBoard()
        : reader([this] {
              while (!done)
                  board.Receive(50ms);
          })
    {
    }
    ~SilentBoard()
    {
        done = true;
        reader.join();
    }
    PseudoBoard board;

private:
    std::atomic<bool> done{false};
    std::thread reader;
};

// Sends `total` control events at `perSecond`, in bursts every 10 ms as a
// serial driver hands them over; returns when the last has gone.
void SendEvents(const PseudoBoard& board, int perSecond, int total)
{
    const auto start = Clock::now();
    const int perBurst = std::max(1, perSecond / 100);
    for (int i = 0; i < total;) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * i / perSecond));
        std::string burst;
        for (int n = 0; n < perBurst && i < total; ++n, ++i)
            burst += EventBody(i);
        board.Send(burst);
    }
}

// Whether the guest applied all `total` events in order: one console line
// each, and the event monitor showing the last event. (The status label has
// turned to "Disconnected" by then: the board fell silent.)
bool AppliedInOrder(const Process& p, int total)
{
    const bool inOrder = EchoesEveryEventInOrder(ReadAll(p.out), total);
    const int last = total - 1;
    const std::string report = ReadAll(p.err);
    const bool fields = report.find("bench: evid=" + std::to_string(last & 0xFF) + "\n") != std::string::npos &&
                        report.find("bench: body=" + EventBody(last) + "\n") != std::string::npos;
    if (!inOrder || !fields)
        std::fprintf(stderr, "bench_cost: %d events, echoed in order: %s; guest said:\n%s", total,
                     inOrder ? "yes" : "no", report.c_str());
    return inOrder && fields;
}

BenchTable rows;

// A figure against the floor's; `failure`, when not empty, says what else
// went wrong and fails the row.
void ReportRatio(const char* metric, const char* unit, double value, double floor, double goal,
                 const std::string& failure = "")
{
    const double ratio = floor > 0 ? value / floor : 1e9;
    rows.Add(metric,
             Format(("%.2f " + std::string(unit) + " (floor %.2f) = %.2fx").c_str(), value, floor, ratio) + failure,
             Format("<= %.1fx the floor", goal), ratio <= goal && failure.empty());
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Durations {
    int repeats;
    Clock::duration settle, window, flood, calm, rssWait;
};

// At rest means at rest for longer than the toolkit blinks a focused field's
// cursor after the last key (10 s).
constexpr Clock::duration kRest = std::chrono::seconds(12);

const char* self = nullptr;

// ---- the figures ---------------------------------------------------------------------------

// Idle: the floor, the dialog with no port open and the dialog with its
// port open to a silent board, all three at the same time and at rest.
void IdleCost(X11Session& x11, const Durations& d)
{
    Cost floor{0, 0}, closed{0, 0}, open{0, 0};
    for (int run = 0; run < d.repeats; ++run) {
        SilentBoard silent;
        Process floorProgram = Start(x11, {FLOOR_PROGRAM}, "Floor program");
        Process closedGuest = Start(x11, {self, "--guest"}, "Config helper");
        Process openGuest = Start(x11, {self, "--guest", silent.board.SlavePath()}, "Config helper");
        std::this_thread::sleep_for(kRest);
        const auto costs = CostOver({&floorProgram, &closedGuest, &openGuest}, d.window);
        const auto add = [&d](Cost& sum, const Cost& cost) {
            sum.cpuPercent += cost.cpuPercent / d.repeats;
            sum.wakeUps += cost.wakeUps / d.repeats;
        };
        add(floor, costs[0]);
        add(closed, costs[1]);
        add(open, costs[2]);
        Stop(x11, floorProgram);
        Stop(x11, closedGuest);
        Stop(x11, openGuest);
    }
    rows.Add("idle CPU, floor program", Format("%.2f %% of a core", floor.cpuPercent), "the yardstick", true);
    rows.Add("idle, no port open: wake-ups of the program's threads",
             Format("%.1f a second (floor %.1f)", closed.wakeUps, floor.wakeUps), "<= 1 a second",
             closed.wakeUps <= 1);
    ReportRatio("idle CPU, no port open, against the floor", "%", closed.cpuPercent, floor.cpuPercent, 0.3);
    ReportRatio("idle CPU, port open, board silent, against the floor", "%", open.cpuPercent, floor.cpuPercent, 1.1);
}

// Control events from the board at `perSecond` for `length`, DiscrCtrls in
// front; with `calm`, the resident size is read before and after it.
struct EventsResult {
    double cpuPercent, growthMb;
    bool applied;
};

EventsResult ControlEvents(X11Session& x11, const Durations& d, int perSecond, Clock::duration length,
                           Clock::duration calm)
{
    SilentBoard silent;
    Process guest = Start(x11, {self, "--guest", silent.board.SlavePath()}, "Config helper");
    std::this_thread::sleep_for(d.settle);
    const double rssBefore = ResidentMb(guest.pid);
    const int total = static_cast<int>(perSecond * Seconds(length));
    const ThreadFigures cpuBefore = CpuTimes(guest.pid);
    const auto start = Clock::now();
    SendEvents(silent.board, perSecond, total);
    const double cpu = 100.0 * CpuSecondsSince(guest.pid, cpuBefore) / Seconds(Clock::now() - start);
    std::this_thread::sleep_for(calm > 1s ? calm : 1s); // lets the last events in
    const double growth = ResidentMb(guest.pid) - rssBefore;
    Stop(x11, guest);
    return {cpu, growth, AppliedInOrder(guest, total)};
}

void Flood(X11Session& x11, const Durations& d)
{
    const EventsResult flood = ControlEvents(x11, d, 2090, d.flood, d.calm);
    rows.Add("flood 2,090 messages/s, DiscrCtrls in front: CPU",
                    Format("%.1f %% of a core", flood.cpuPercent) + (flood.applied ? ", all applied in order" : ", NOT ALL APPLIED"),
                    "<= 10 %, every message applied in order", flood.cpuPercent <= 10 && flood.applied);
    rows.Add("flood 2,090 messages/s then calm: resident size growth", Format("%+.2f MB", flood.growthMb),
                    "<= 2 MB", flood.growthMb <= 2);
    // The floor program showing the same 100 events a second runs beside it.
    Process writer = Start(x11, {FLOOR_PROGRAM, "--write", "100"}, "Floor program");
    const ThreadFigures writerBefore = CpuTimes(writer.pid);
    const auto writerStart = Clock::now();
    const EventsResult encoder = ControlEvents(x11, d, 100, d.window, 0s);
    const double writerCpu = 100.0 * CpuSecondsSince(writer.pid, writerBefore) / Seconds(Clock::now() - writerStart);
    Stop(x11, writer);
    rows.Add("100 control events/s: floor program writing two fields 100 times/s",
                    Format("%.2f %% of a core", writerCpu), "the yardstick of the visible work", true);
    ReportRatio("100 control events/s: CPU against the floor program doing the same writes", "%",
                encoder.cpuPercent, writerCpu, 1.3, encoder.applied ? "" : ", NOT ALL APPLIED");
}

// A plugin file of 100,000 sections, [Inp163] among them, as the pages
// look it up while readings stream.
std::string LargePluginFile()
{
    const std::string path = sandbox + "/plugin.ini";
    std::ofstream file(path, std::ios::binary);
    for (int key = 0; key < 100000; ++key)
        file << "[Key" << key << "]\r\nmode: command\r\ncommand: sim/command/" << key << "\r\n\r\n";
    file << "[Inp163]\r\nmode: input\r\ndataref: sim/x\r\ntype: int\r\nfactor:     1.00000\r\noffset:      0\r\n";
    return path;
}

// One input streaming at 1000 readings a second, NumCtrls in front, beside
// the floor program showing a reading at every frame, and beside the same
// dialog with a large plugin file open.
void Readings(X11Session& x11, const Durations& d)
{
    constexpr int kPerSecond = 1000;
    SilentBoard silent, withFile;
    const std::string page = std::to_string(IndexOf(Page::NumCtrls));
    Process floor = Start(x11, {FLOOR_PROGRAM, "--readings"}, "Floor program");
    Process guest = Start(x11, {self, "--guest", silent.board.SlavePath(), page}, "Config helper");
    // Settings of its own: the file it opens is remembered, and the programs
    // started after it must not open it too.
    Process filed = Start(x11, {self, "--guest", withFile.board.SlavePath(), page, LargePluginFile()}, "Config helper",
                          {"XDG_CONFIG_HOME=" + sandbox + "/with-file"});
    std::this_thread::sleep_for(d.settle);
    const std::vector<ThreadFigures> before = {CpuTimes(floor.pid), CpuTimes(guest.pid), CpuTimes(filed.pid)};
    const auto start = Clock::now();
    const int total = static_cast<int>(kPerSecond * Seconds(d.window));
    const auto reading = [](int i) { return (i * 37) & 0xFFFF; };
    for (int i = 0; i < total;) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000LL * i));
        std::string burst;
        for (int n = 0; n < kPerSecond / 100 && i < total; ++n, ++i)
            burst += Format("{1A3%04X}", reading(i));
        silent.board.Send(burst);
        withFile.board.Send(burst);
    }
    const double wall = Seconds(Clock::now() - start);
    const double floorCpu = 100.0 * CpuSecondsSince(floor.pid, before[0]) / wall;
    const double guestCpu = 100.0 * CpuSecondsSince(guest.pid, before[1]) / wall;
    const double filedCpu = 100.0 * CpuSecondsSince(filed.pid, before[2]) / wall;
    std::this_thread::sleep_for(1s); // lets the last readings in
    Stop(x11, floor);
    Stop(x11, guest);
    Stop(x11, filed);
    const std::string last = "bench: reading=" + std::to_string(reading(total - 1)) + "\n";
    const bool shown = ReadAll(guest.err).find(last) != std::string::npos;
    rows.Add("floor program showing a reading at every frame", Format("%.2f %% of a core", floorCpu),
             "the yardstick of the visible work", true);
    ReportRatio("1000 readings/s, NumCtrls in front: CPU against the floor program doing the same writes and redraws",
                "%", guestCpu, floorCpu, 1.3, shown ? "" : ", LAST READING NOT SHOWN");
    const bool shownWithFile = ReadAll(filed.err).find(last) != std::string::npos;
    const double ratio = guestCpu > 0 ? filedCpu / guestCpu : 1e9;
    rows.Add("1000 readings/s with a plugin file of 100,000 sections open: CPU against none open",
             Format("%.2f %% (none open %.2f %%) = %.2fx", filedCpu, guestCpu, ratio) +
                 (shownWithFile ? "" : ", LAST READING NOT SHOWN"),
             "<= 1.1x, the last reading shown", ratio <= 1.1 && shownWithFile);
}

// Start-up to the dialog mapped, and the resident size once it has settled:
// the real program and the floor program taking turns. Each starts once
// first, uncounted, as a user's program has started before: the program
// measures its pages at its first start, and the guests above, which are
// other programs, kept sizes of their own.
void StartUpAndSize(X11Session& x11, const Durations& d)
{
    for (const bool isFloor : {true, false}) {
        Process p = isFloor ? Start(x11, {FLOOR_PROGRAM}, "Floor program") : Start(x11, {HELPER_PROGRAM}, "Config helper");
        std::this_thread::sleep_for(d.rssWait);
        Stop(x11, p);
    }
    std::vector<double> floorMs, programMs, floorMb, programMb;
    for (int run = 0; run < 2 * d.repeats + 1; ++run) {
        for (const bool isFloor : {true, false}) {
            Process p = isFloor ? Start(x11, {FLOOR_PROGRAM}, "Floor program")
                                : Start(x11, {HELPER_PROGRAM}, "Config helper");
            const double ms = 1000 * Seconds(p.startUp);
            std::this_thread::sleep_for(d.rssWait);
            const double mb = ResidentMb(p.pid);
            (isFloor ? floorMs : programMs).push_back(p.window ? ms : 1e9);
            (isFloor ? floorMb : programMb).push_back(mb);
            Stop(x11, p);
        }
    }
    ReportRatio("resident size after start, against the floor", "MB", Median(programMb), Median(floorMb), 1.2);
    ReportRatio("start-up to dialog mapped, against the floor", "ms", Median(programMs), Median(floorMs), 1.6);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(GuestApp);

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--guest") == 0) {
        if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
            return 1;
        const int status = RunGuest(argc >= 3 ? argv[2] : nullptr, argc >= 4 ? std::atoi(argv[3]) : 0,
                                    argc >= 5 ? argv[4] : nullptr);
        wxTheApp->OnExit();
        wxEntryCleanup();
        return status;
    }
    const bool quick = argc >= 2 && std::strcmp(argv[1], "--quick") == 0;
    const Durations d = quick ? Durations{1, 2s, 5s, 10s, 3s, 1s} : Durations{3, 2s, 10s, 60s, 10s, 2s};
    self = argv[0];
    char dir[] = "/tmp/bench_cost.XXXXXX";
    sandbox = mkdtemp(dir);
    X11Session x11;
    if (!x11.Connected()) {
        std::fprintf(stderr, "bench_cost: no display\n");
        return 1;
    }
    IdleCost(x11, d);
    Flood(x11, d);
    Readings(x11, d);
    StartUpAndSize(x11, d);
    std::filesystem::remove_all(sandbox);
    rows.Print();
    return 0;
}
