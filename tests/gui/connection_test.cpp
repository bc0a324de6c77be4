// The serial controls of the device bar with a pseudo-terminal as the board:
// Open, Close, Reset (Arduino), Quit, the port list and the settings.

#include "dialog_fixture.h"
#include "main_loop_probe.h"
#include "output_capture.h"
#include "pseudo_board.h"
#include "recording_terminal.h"

#include <cstdlib>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

// One flag per control of the device bar. States() fills it by position in braces, so the field
// order here must match the order of the Find calls there.
struct Enabled {
    bool open, close, reset, portBox, baudBox, refresh, quit;
};

class ConnectionTest : public DialogTest {
protected:
    // Reads whether each of the seven controls is enabled right now, in the field order of
    // Enabled.
    Enabled States() const
    {
        return {Find(kOpenButton)->IsEnabled(),   Find(kCloseButton)->IsEnabled(),
                Find(kResetButton)->IsEnabled(),   Find(kPortBox)->IsEnabled(),
                Find(kBaudBox)->IsEnabled(), Find(kRefreshListButton)->IsEnabled(),
                Find(kQuitButton)->IsEnabled()};
    }

    // Compares field by field rather than as a whole, so a failure names the control that differs.
    void ExpectStates(const Enabled& e) const
    {
        const Enabled now = States();
        EXPECT_EQ(now.open, e.open);
        EXPECT_EQ(now.close, e.close);
        EXPECT_EQ(now.reset, e.reset);
        EXPECT_EQ(now.portBox, e.portBox);
        EXPECT_EQ(now.baudBox, e.baudBox);
        EXPECT_EQ(now.refresh, e.refresh);
        EXPECT_EQ(now.quit, e.quit);
    }

    // The settings file the dialog reads when it is made. Tests delete it, write it or put a
    // folder in its place before Restart() to choose what the next dialog starts from.
    static std::string SettingsPath()
    {
        return std::string(std::getenv("XDG_CONFIG_HOME")) + "/KorvaneConfigHelperExtIO.conf";
    }

    // A new dialog, as at the next start of the program.
    void Restart()
    {
        // Resetting first destroys the old dialog before the new one is built. Anything the old
        // one does on destruction is therefore finished before the new one reads the settings.
        // Plain assignment would build the new dialog while the old one still exists.
        dialog.reset();
        dialog = std::make_unique<loggerDialog>(nullptr);
    }

    // The pseudo-terminal that stands in for the board. Its SlavePath() is the port name typed
    // into the port box.
    PseudoBoard board;
};

// With a port closed, Open, the port box, Refresh and Quit are enabled. With one open, Close,
// Reset, Refresh and Quit are. The baud box is disabled in both states.
const Enabled kClosed = {true, false, false, true, false, true, true};
const Enabled kOpen = {false, true, true, false, false, true, true};

} // namespace

// Removing the settings first gives the first-run baud rate of 115200 that the opened line
// expects.
TEST_F(ConnectionTest, OpenAndCloseMoveTheControlsAndLogTheirLines)
{
    std::remove(SettingsPath().c_str());
    Restart();
    ExpectStates(kClosed);
    SetText(kPortBox, board.SlavePath());
    const std::string opened = CaptureOutput([this] { Click(kOpenButton); });
    ExpectStates(kOpen);
    ExpectStatus(LinkState::Disconnected);
    EXPECT_NE(opened.find("Port " + board.SlavePath() + " opened at 115200\n"), std::string::npos) << opened;

    const std::string closed = CaptureOutput([this] { Click(kCloseButton); });
    ExpectStates(kClosed);
    ExpectStatus(LinkState::Disconnected);
    EXPECT_NE(closed.find("Serial::ReadingThread(): Finished\n"), std::string::npos) << closed;
    const std::string line = "Port " + board.SlavePath() + " closed\n";
    // Checks that the closed line comes last. The std::min keeps the start at 0 when the log is
    // shorter than the line.
    EXPECT_EQ(closed.substr(closed.size() - std::min(closed.size(), line.size())), line);
}

TEST_F(ConnectionTest, FailedOpenChangesNothingAndSaysSo)
{
    // The placeholder text is taken as a port name, so the open fails with the path "/dev/Select
    // port" shown in the log.
    EXPECT_EQ(Text(kPortBox), "Select port"); // first run
    EXPECT_EQ(Text(kBaudBox), "115200");
    const std::string log = CaptureOutput([this] { Click(kOpenButton); });
    EXPECT_EQ(log, "Serial::Open(): /dev/Select port could not be opened.\n"
                   "Serial::Open(): reason: No such file or directory\n"
                   "Could not open port Select port\n");
    ExpectStates(kClosed);
    ExpectStatus(LinkState::Disconnected);
    // A fresh dialog shows whether the failed open wrote any settings.
    Restart();
    EXPECT_EQ(Text(kPortBox), "Select port"); // a port that never opened is not remembered
}

TEST_F(ConnectionTest, OpenedPortAndBaudRateAreRememberedForTheNextRun)
{
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Restart() reads it.
    std::ofstream(SettingsPath()) << "SerialPort=old\nBaudRate=57600\n";
    Restart();
    EXPECT_EQ(Text(kPortBox), "old");
    EXPECT_EQ(Text(kBaudBox), "57600");
    SetText(kPortBox, board.SlavePath());
    const std::string log = CaptureOutput([this] { Click(kOpenButton); });
    EXPECT_NE(log.find("opened at 57600\n"), std::string::npos) << log;
    Click(kCloseButton);
    Restart();
    EXPECT_EQ(Text(kPortBox), board.SlavePath());
    EXPECT_EQ(Text(kBaudBox), "57600");
}

TEST_F(ConnectionTest, BadSettingsGiveDefaultsOrAFailedOpen)
{
    // Bytes that hold neither key leave both boxes at their first-run texts.
    std::ofstream(SettingsPath()) << "\x01\x02 [[[ garbage ===\n\xff\xfe\n";
    Restart();
    EXPECT_EQ(Text(kPortBox), "Select port");
    EXPECT_EQ(Text(kBaudBox), "115200");

    // A rate that is no positive number is refused by the port itself, with
    // its own lines before the dialog's.
    for (const char* rate : {"fast", "0", "-5"}) {
        SCOPED_TRACE(rate);
        // Per the expected lines, "fast" and "0" are both reported as rate 0 and "-5" as -5. The
        // rate[0] == '-' test below picks between those two texts.
        std::ofstream(SettingsPath()) << "SerialPort=" << board.SlavePath() << "\nBaudRate=" << rate << "\n";
        Restart();
        const std::string log = CaptureOutput([this] { Click(kOpenButton); });
        const std::string opened = "Serial::Open(): " + board.SlavePath() + " opened sexyfully handle=";
        const std::string rest = ".\nSerial::Open(): reason: baud rate " +
                                 std::string(rate[0] == '-' ? rate : "0") + " is not a positive number\n" +
                                 "Could not open port " + board.SlavePath() + "\n";
        // rfind(opened, 0) == 0 means the log starts with that text. The handle value after it
        // varies, so the rest is looked for only after it.
        EXPECT_EQ(log.rfind(opened, 0), 0u) << log;
        EXPECT_NE(log.find(rest, opened.size()), std::string::npos) << log;
        // No receive-thread line: a refused rate stops the open before that thread starts.
        EXPECT_EQ(log.find("RX thread"), std::string::npos) << log;
        ExpectStates(kClosed);
    }

    // A settings file that cannot be read (a folder in its place) or written.
    std::remove(SettingsPath().c_str());
    // A folder at the settings path can be neither read nor written. The dialog still starts with
    // defaults and opens the port. The folder is removed at the end so later tests can write the
    // file.
    std::filesystem::create_directory(SettingsPath());
    Restart();
    EXPECT_EQ(Text(kPortBox), "Select port");
    SetText(kPortBox, board.SlavePath());
    Click(kOpenButton);
    ExpectStates(kOpen);
    Click(kQuitButton);
    std::filesystem::remove(SettingsPath());
}

TEST_F(ConnectionTest, RefreshWhileOpenEmptiesThePortText)
{
    SetText(kPortBox, board.SlavePath());
    Click(kOpenButton);
    // Refresh while a port is open empties the text and the selection. Quit then closes the port
    // under the empty name, which gives "Port  closed" with two spaces.
    Click(kRefreshListButton);
    EXPECT_EQ(Text(kPortBox), "");
    EXPECT_EQ(Find<wxComboBox>(kPortBox)->GetSelection(), wxNOT_FOUND);
    const std::string log = CaptureOutput([this] { Click(kQuitButton); });
    EXPECT_NE(log.find("Port  closed\nProgram closed\n"), std::string::npos) << log;
    Restart();
    EXPECT_EQ(Text(kPortBox), ""); // Quit stored the empty text
}

TEST_F(ConnectionTest, ResetPulsesDtrForHalfASecond)
{
    {
        // This capture ends with its block. Waiting for "DTR on" from the receive thread keeps
        // that thread's own pulse out of the capture taken for Reset.
        const OutputCapture opening;
        SetText(kPortBox, board.SlavePath());
        Click(kOpenButton);
        // past the pulse of the receive thread
        ASSERT_TRUE(RunEventLoopUntil([&] { return opening.Text().find("DTR on") != std::string::npos; }));
    }
    const OutputCapture capture;
    Click(kResetButton);
    // Right after the click only the "off" half has run. The "on" half waits for the 500 ms timer,
    // which fires only while the event loop runs.
    EXPECT_EQ(capture.Text(), "DTR off result: 0\n"); // no DTR line on a pseudo-terminal
    const LoopTimer& pulse = DialogInspector::ResetTimer(*dialog);
    EXPECT_TRUE(pulse.IsRunning());
    EXPECT_EQ(pulse.Interval(), 500ms);
    RunEventLoopUntil([&] { return !pulse.IsRunning(); });
    EXPECT_EQ(capture.Text(), "DTR off result: 0\nDTR on result: 0\n");
    EXPECT_FALSE(pulse.IsRunning());
    ExpectStates(kOpen);
    ExpectStatus(LinkState::Disconnected);
}

TEST_F(ConnectionTest, QuitClosesAnOpenPortAndSavesOnlyThen)
{
    std::remove(SettingsPath().c_str());
    Restart();
    // With no port open, Quit prints one line and writes no settings file.
    EXPECT_EQ(CaptureOutput([this] { Click(kQuitButton); }), "Program closed\n");
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));

    Restart();
    SetText(kPortBox, board.SlavePath());
    Click(kOpenButton);
    // Deleting the file after the open shows that it was Quit that wrote it.
    std::remove(SettingsPath().c_str());
    const std::string log = CaptureOutput([this] { Click(kQuitButton); });
    EXPECT_NE(log.find("Port " + board.SlavePath() + " closed\nProgram closed\n"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(SettingsPath()));
    ExpectStates(kOpen); // Quit leaves the controls as they are
}

TEST_F(ConnectionTest, LogLinesAndColoursReachTheConsoleInOrder)
{
    // mkstemp replaces the X's in place with a unique name. Only the name is needed, so the
    // descriptor is closed at once. RecordingTerminal writes what the console shows to that file,
    // with lines ending in "\r\n".
    char log[] = "/tmp/helper-console-XXXXXX";
    close(mkstemp(log));
    UseTerminal(RecordingTerminal(log));
    Click(kConsoleButton);
    SetText(kPortBox, "nowhere");
    Click(kOpenButton);
    SetText(kPortBox, board.SlavePath());
    Click(kOpenButton);
    Click(kCloseButton);
    Click(kConsoleButton);
    UseTerminal(LaunchXterm);
    const std::string shown = ReadFile(log);
    // Red comes before the failure line, green before the opened line, and grey follows each of
    // them.
    const std::string red = "\x1b[0;91;40m", green = "\x1b[0;92;40m", grey = "\x1b[0;37;40m";
    const std::string failed = "Serial::Open(): /dev/nowhere could not be opened.\r\n"
                               "Serial::Open(): reason: No such file or directory\r\n" +
                               red + "Could not open port nowhere\r\n" + grey;
    EXPECT_EQ(shown.rfind(failed, 0), 0u) << Escaped(shown);
    // The receive thread's own lines may come between the colour and the
    // line it is for, and then take that colour.
    const std::string openedLine = "Port " + board.SlavePath() + " opened at 115200\r\n";
    const std::size_t opened = shown.find(openedLine);
    ASSERT_NE(opened, std::string::npos) << Escaped(shown);
    // The last escape before the opened line must be the green one: the last green and the last
    // escape of any kind are found at the same place.
    EXPECT_EQ(shown.rfind(green, opened), shown.rfind("\x1b[", opened)) << Escaped(shown);
    EXPECT_EQ(shown.compare(opened + openedLine.size(), grey.size(), grey), 0) << Escaped(shown);
    EXPECT_NE(shown.find("Port " + board.SlavePath() + " closed\r\n", opened), std::string::npos);
    unlink(log);
}

// While no port is open nothing wakes the program: the link timer runs while
// a port is held, and only then.
TEST_F(ConnectionTest, LinkTimerRunsOnlyWhileAPortIsHeld)
{
    const LinkPace& link = DialogInspector::LinkTimer(*dialog);
    const auto open = [this](const std::string& port) {
        SetText(kPortBox, port);
        CaptureOutput([this] { Click(kOpenButton); });
    };
    EXPECT_FALSE(link.IsRunning());
    // RunLoopUntil(LoopAsleep) holds only once the loop has nothing left to do. It still holds
    // after a failed open, but not while an open port keeps the link timer waking the loop.
    EXPECT_TRUE(RunLoopUntil(LoopAsleep));
    open("nowhere");
    EXPECT_FALSE(link.IsRunning());
    EXPECT_TRUE(RunLoopUntil(LoopAsleep)); // once the window has drawn what changed
    open(board.SlavePath());
    EXPECT_TRUE(link.IsRunning());
    EXPECT_FALSE(LoopAsleep());
    CaptureOutput([this] { Click(kCloseButton); });
    EXPECT_FALSE(link.IsRunning());
    EXPECT_TRUE(RunLoopUntil(LoopAsleep));
}
