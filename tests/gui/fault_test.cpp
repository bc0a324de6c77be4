// Faults from the board, the machine and the keyboard: nothing is lost,
// nothing hangs, nothing crashes.

#include "base/thread_start.h"
#include "dialog_fixture.h"
#include "output_capture.h"
#include "port_and_udp_flood.h"
#include "pseudo_board.h"
#include "udp_port_probe.h"
#include "x11_window.h"

#include <wx/notebook.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class FaultTest : public DialogTest {
protected:
    void OpenPort(const std::string& path) const
    {
        SetText(kPortBox, path);
        Click(kOpenButton);
    }

    bool IsOpen() const { return !Find(kOpenButton)->IsEnabled(); }
};

// Every text field of the dialog, on every page.
std::vector<wxTextCtrl*> TextFields(wxWindow* window)
{
    std::vector<wxTextCtrl*> fields;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(field);
        for (wxTextCtrl* inner : TextFields(child))
            fields.push_back(inner);
    }
    return fields;
}

} // namespace

TEST_F(FaultTest, UnpluggedBoardShowsDisconnectedNeverCommErrorAndANewOpenWorks)
{
    DialogInspector::LinkTimer(*dialog).Stop();
    auto board = std::make_unique<PseudoBoard>();
    OpenPort(board->SlavePath());
    ASSERT_TRUE(IsOpen());
    for (int i = 0; i < 49; ++i)
        Tick();
    board->Send("{F01}");
    RunEventLoop(50);
    board.reset(); // unplugged while the detect requests flow
    std::set<std::string> shown;
    for (int i = 0; i < 30; ++i) {
        Tick();
        shown.insert(Text(kStatusLabel));
    }
    // The port is let go: no write fails on it any more.
    EXPECT_EQ(shown, std::set<std::string>{"Disconnected"});
    EXPECT_TRUE(Find(kCloseButton)->IsEnabled());

    Click(kCloseButton);
    PseudoBoard replacement;
    OpenPort(replacement.SlavePath());
    EXPECT_TRUE(IsOpen());
    Click(kCloseButton);
}

TEST_F(FaultTest, PortThatVanishedOrIsBusyFailsToOpen)
{
    // The port vanishes between Refresh and Open, as a board's link under
    // /dev/serial/by-id does when it is unplugged. (The pseudo-terminal's own
    // name would do only until another test takes the number again.)
    char folder[] = "/tmp/helper-vanished-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/usb-board";
    {
        PseudoBoard gone;
        ASSERT_EQ(symlink(gone.SlavePath().c_str(), path.c_str()), 0);
    }
    unlink(path.c_str());
    rmdir(folder);
    std::string log = CaptureOutput([&] { OpenPort(path); });
    EXPECT_FALSE(IsOpen());
    EXPECT_NE(log.find("could not be opened"), std::string::npos) << log;
    EXPECT_NE(log.find("Could not open port " + path), std::string::npos) << log;

    PseudoBoard board;
    const int otherProgram = open(board.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(otherProgram, LOCK_EX | LOCK_NB), 0);
    log = CaptureOutput([&] { OpenPort(board.SlavePath()); });
    EXPECT_FALSE(IsOpen());
    EXPECT_NE(log.find("reason: Device or resource busy"), std::string::npos) << log;
    close(otherProgram);
    OpenPort(board.SlavePath());
    EXPECT_TRUE(IsOpen());
}

TEST_F(FaultTest, SettingsFolderThatCannotBeWrittenIsNoProblem)
{
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    const std::string blocker = saved + "/not-a-folder";
    { std::ofstream(blocker) << "x"; }
    setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
    PseudoBoard board;
    OpenPort(board.SlavePath());
    EXPECT_TRUE(IsOpen());
    Click(kQuitButton); // saves on Quit too
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    std::remove(blocker.c_str());
}

TEST_F(FaultTest, DialogGoesWhileThePortFloodsAndUdpRuns)
{
    PseudoBoard board;
    OpenPort(board.SlavePath());
    ASSERT_TRUE(IsOpen());
    const int udpPort = FreeUdpPort();
    SetText(kUdpPortField, std::to_string(udpPort));
    Click(kUdpStartButton);
    ASSERT_FALSE(Find(kUdpStartButton)->IsEnabled());
    const PortAndUdpFlood flood(board.Master(), udpPort);
    const OutputCapture quiet;
    RunEventLoop(1300); // past the reset second, messages flowing
    // Tearing down returns while the flood is still going; how long it
    // takes is measured in scripts/bench.
    dialog.reset(); // as when the close box ends the modal loop
}

TEST_F(FaultTest, AnyTextInAnyFieldIsHandled)
{
    const std::string nasty = "%s%n%d%% 99999999999999999999 -2147483649 \xc3\x84\xc3\x96 {}!";
    DialogInspector::LinkTimer(*dialog).Stop();
    ShowEveryPage();
    for (wxTextCtrl* field : TextFields(dialog.get()))
        field->SetValue(wxString::FromUTF8(nasty));
    for (const char* size : {"abc", "-5", "99999"}) {
        SetText(kNumericSizeBox, size);
        SetText(kDiscreteSizeBox, size);
        PseudoBoard board;
        OpenPort(board.SlavePath());
        for (std::size_t page = 0; page < kPageCount; ++page) {
            Find<wxNotebook>(kNotebook)->SetSelection(page);
            for (int i = 0; i < 60; ++i)
                Tick();
        }
        Click(kCloseButton);
    }
    SetText(kResultPane, "");
    // Calibration fields that read as no number give no range to calibrate.
    Click(kAddInputSectionButton);
    Click(kAddAxisSectionButton);
    EXPECT_EQ(Text(kResultPane), "");
    for (ControlId field : {kInputDeviceMaxField, kAxisDeviceMaxField, kInputSimMaxField, kAxisSimMaxField})
        SetText(field, "1023");
    for (ControlId add :
         {kAddControlSectionButton, kAddInputSectionButton, kAddIndicationSectionButton, kAddAxisSectionButton})
        Click(add);
    const std::string result = Text(kResultPane);
    EXPECT_NE(result.find("[IND " + nasty + "]"), std::string::npos);
    EXPECT_NE(result.find("[Axis " + nasty + "]"), std::string::npos);
    EXPECT_NE(result.find("[Inp" + nasty + "]"), std::string::npos);
    EXPECT_NE(result.find("[Key0000]\r\nmode: command\r\ncommand: " + nasty), std::string::npos);
}

namespace {

// What std::thread does when the system refuses a thread (EAGAIN).
std::thread Refuse(std::function<void()>)
{
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "Resource temporarily unavailable");
}

// No new thread while it lives.
struct RefusedThreads {
    RefusedThreads() { UseThreadMaker(Refuse); }
    ~RefusedThreads() { UseThreadMaker(nullptr); }
};

} // namespace

TEST_F(FaultTest, ThreadsTheSystemRefusesEndNothing)
{
    PseudoBoard board;
    DialogInspector::LinkTimer(*dialog).Stop(); // the test ticks by hand
    const RefusedThreads refused;

    // Open: the port opens and takes frames, but nothing is received.
    const std::string log = CaptureOutput([&] { OpenPort(board.SlavePath()); });
    EXPECT_TRUE(IsOpen());
    EXPECT_NE(log.find("Port " + board.SlavePath() + " opened at 115200\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("RX thread"), std::string::npos) << log;
    std::string sent;
    for (int i = 0; i < 60; ++i) {
        Tick();
        sent += board.Drain();
    }
    EXPECT_NE(sent.find("{DET}"), std::string::npos);
    board.Send("{F01}{1A3}");
    RunEventLoop(300);
    EXPECT_EQ(Text(kStatusLabel), "Disconnected");
    EXPECT_EQ(Text(kDeviceField), "");
    Click(kCloseButton);
    EXPECT_FALSE(IsOpen());

    // UDP Start fails: the controls stay, the port is not held.
    SetText(kUdpPortField, "47127");
    Click(kUdpStartButton);
    EXPECT_TRUE(Find(kUdpStartButton)->IsEnabled());
    EXPECT_TRUE(Find(kUdpPortField)->IsEnabled());
    EXPECT_TRUE(UdpPortIsFree(47127));

    // The console does not open; no terminal window is left behind.
    X11Session x11;
    ASSERT_TRUE(x11.Connected());
    Click(kConsoleButton);
    EXPECT_EQ(x11.WaitForWindow(StartedByThisProcess, "Debug console", std::chrono::milliseconds(500)), 0u);
    Click(kConsoleButton);
}
