// The UDP server controls and the debug console button.

#include "dialog_fixture.h"
#include "udp_port_probe.h"
#include "x11_window.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Expected enabled state of the start button, the port field and the stop button, in that order.
struct UdpStates {
    bool start, field, stop;
};

class DeviceBarTest : public DialogTest {
protected:
    // Non-fatal checks, so a wrong state in more than one control is reported at once.
    void ExpectUdp(const UdpStates& s) const
    {
        EXPECT_EQ(Find(kUdpStartButton)->IsEnabled(), s.start);
        EXPECT_EQ(Find(kUdpPortField)->IsEnabled(), s.field);
        EXPECT_EQ(Find(kUdpStopButton)->IsEnabled(), s.stop);
    }
};

} // namespace

TEST_F(DeviceBarTest, UdpStartAndStopMoveTheControls)
{
    ExpectUdp({true, true, true});
    Click(kUdpStopButton); // Stop before any Start
    // Stop with no server running disables only Stop; Start and the field stay usable.
    ExpectUdp({true, true, false});
    const int port = FreeUdpPort();
    SetText(kUdpPortField, std::to_string(port));
    Click(kUdpStartButton);
    ExpectUdp({false, false, true});
    // While the server runs the port is taken; after Stop it is free again.
    EXPECT_FALSE(UdpPortIsFree(port));
    Click(kUdpStopButton);
    ExpectUdp({true, true, false});
    EXPECT_TRUE(UdpPortIsFree(port));
}

TEST_F(DeviceBarTest, UdpStartThatCannotBindChangesNothing)
{
    // Only the low 16 bits of the number count.
    const int port = FreeUdpPort();
    SetText(kUdpPortField, std::to_string(port + 65536));
    Click(kUdpStartButton);
    EXPECT_FALSE(UdpPortIsFree(port));
    // Stops that server so each text below is tried with none running.
    Click(kUdpStopButton);
    // Not a number, empty, trailing junk and too large: each Start leaves the controls as after
    // Stop.
    for (const char* text : {"abc", "", "12345x", "99999999999"}) {
        SCOPED_TRACE(text);
        SetText(kUdpPortField, text);
        Click(kUdpStartButton);
        ExpectUdp({true, true, false});
    }
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    // at{} leaves sin_addr zero, so holder takes the port on every local address and the dialog's
    // bind must fail.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    const int held = FreeUdpPort();
    at.sin_port = htons(static_cast<std::uint16_t>(held));
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    SetText(kUdpPortField, std::to_string(held));
    Click(kUdpStartButton);
    ExpectUdp({true, true, false});
    close(holder);
}

TEST_F(DeviceBarTest, ConsoleButtonOpensAndClosesATerminalWindow)
{
    X11Session x11;
    ASSERT_TRUE(x11.Connected());
    auto* inputsOnly = Find<wxCheckBox>(kInputsOnlyBox);
    // Two rounds show that the button alternates between opening and closing, more than once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click(kConsoleButton);
        EXPECT_TRUE(inputsOnly->IsEnabled());
        EXPECT_NE(x11.WaitForWindow(StartedByThisProcess, "Debug console", std::chrono::seconds(30)), 0u);
        // Checked while enabled, so the next step shows closing disables the box without clearing
        // it.
        inputsOnly->SetValue(true);
        Click(kConsoleButton);
        EXPECT_FALSE(inputsOnly->IsEnabled());
        EXPECT_TRUE(inputsOnly->GetValue()); // disabled, not cleared
        EXPECT_TRUE(x11.WaitUntilNoWindow(StartedByThisProcess, "Debug console", std::chrono::seconds(30)));
    }
}

TEST_F(DeviceBarTest, ClosingTheConsoleWindowItselfOnlyClosesTheConsole)
{
    X11Session x11;
    ASSERT_TRUE(x11.Connected());
    Click(kConsoleButton);
    const unsigned long window = x11.WaitForWindow(StartedByThisProcess, "Debug console", std::chrono::seconds(30));
    ASSERT_NE(window, 0u);
    // A person clicks the close box once the terminal runs its command; a
    // close request that comes before finds nothing to hang up and is lost.
    const int terminal = x11.OwnerOf(window);
    ASSERT_TRUE(RunEventLoopUntil([terminal] { return HasChildProcess(terminal); }));
    x11.RequestClose(window);
    RunEventLoopUntil([&] { return !Find(kInputsOnlyBox)->IsEnabled(); });
    EXPECT_FALSE(Find(kInputsOnlyBox)->IsEnabled());
    // The button opens a new console at its next press.
    Click(kConsoleButton);
    EXPECT_TRUE(Find(kInputsOnlyBox)->IsEnabled());
    EXPECT_NE(x11.WaitForWindow(StartedByThisProcess, "Debug console", std::chrono::seconds(30)), 0u);
    // Closes the second console so no terminal outlives the test.
    Click(kConsoleButton);
}

TEST_F(DeviceBarTest, ConsoleIsAHundredColumnsByThirtyRowsInAScalableFont)
{
    X11Session x11;
    ASSERT_TRUE(x11.Connected());
    Click(kConsoleButton);
    const unsigned long window = x11.WaitForWindow(StartedByThisProcess, "Debug console", std::chrono::seconds(30));
    ASSERT_NE(window, 0u);
    // The terminal's size in character cells, and the pixel height of one cell.
    const X11Session::Cells cells = x11.CellsOf(window);
    EXPECT_EQ(cells.columns, 100);
    EXPECT_EQ(cells.rows, 30);
    // xterm's default bitmap font has 13-pixel rows; 11 points are more at any resolution.
    EXPECT_GT(cells.cellHeight, 13);
    Click(kConsoleButton);
}
