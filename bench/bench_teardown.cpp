// How long the program takes to go: the dialog torn down while the board
// floods the port and datagrams arrive, and the real program from its close
// box to its exit. Runs under a virtual X server; prints one line per
// figure: metric, value, goal, pass. Each figure is the worst of five runs.

#include "app/dialog.h"
#include "base/control_roles.h"
#include "bench_rows.h"
#include "output_capture.h"
#include "port_and_udp_flood.h"
#include "pseudo_board.h"
#include "udp_port_probe.h"
#include "x11_window.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class TeardownBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

BenchTable rows;

void RunEventLoop(int milliseconds)
{
    wxEventLoop loop;
    wxTimer stopper;
    stopper.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    stopper.StartOnce(milliseconds);
    loop.Run();
}

void Click(loggerDialog& dialog, ControlId id)
{
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(NameOf(id), &dialog));
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void SetValue(loggerDialog& dialog, ControlId id, const std::string& value)
{
    if (auto* combo = dynamic_cast<wxComboBox*>(wxWindow::FindWindowByName(NameOf(id), &dialog)))
        combo->SetValue(value);
    else if (auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(NameOf(id), &dialog)))
        field->SetValue(value);
}

// The board sends events as fast as the line carries them and datagrams
// arrive while the dialog goes.
void TearDownDuringAFlood()
{
    const int udpPort = FreeUdpPort();
    double longest = 0;
    for (int run = 0; run < 5; ++run) {
        PseudoBoard board;
        auto dialog = std::make_unique<loggerDialog>(nullptr);
        SetValue(*dialog, kPortBox, board.SlavePath());
        Click(*dialog, kOpenButton);
        SetValue(*dialog, kUdpPortField, std::to_string(udpPort));
        Click(*dialog, kUdpStartButton);
        const PortAndUdpFlood flood(board.Master(), udpPort);
        RunEventLoop(1300); // past the reset second, messages flowing
        const auto start = Clock::now();
        dialog.reset();
        longest = std::max(longest, Milliseconds(Clock::now() - start));
    }
    rows.AddTime("dialog torn down during a port and UDP flood", longest, 1000);
}

void ProgramEndsAfterItsCloseBox()
{
    X11Session x11;
    double longest = 0;
    for (int run = 0; run < 5 && x11.Connected(); ++run) {
        char* argv[] = {const_cast<char*>(HELPER_PROGRAM), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, HELPER_PROGRAM, nullptr, nullptr, argv, environ) != 0)
            return;
        const unsigned long window = x11.WaitForWindow(pid, "Config helper", 10s);
        if (!window) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        const auto start = Clock::now();
        x11.RequestClose(window);
        waitpid(pid, nullptr, 0);
        longest = std::max(longest, Milliseconds(Clock::now() - start));
    }
    rows.AddTime("program: close box to exit", longest, 1000);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TeardownBenchApp);

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "bench_teardown: no display\n");
        return 1;
    }
    {
        // The dialog logs its steps on standard output, where the table goes.
        const OutputCapture quiet;
        TearDownDuringAFlood();
        ProgramEndsAfterItsCloseBox();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    rows.Print();
    return 0;
}
