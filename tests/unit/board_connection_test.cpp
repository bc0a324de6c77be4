// The board connection without a display: GLib's main loop runs its watches
// and timers, a pseudo-terminal stands for the board and a folder of links
// for /dev/serial/by-id. Open, fail, unplug, return, step aside, come back;
// and between them, nothing but what it waits for may wake the program.

#include "holding_program.h"
#include "link/board_connection.h"
#include "main_loop_probe.h"
#include "output_capture.h"
#include "pluggable_board.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The loop comes to sleep: what a device event set off (the port list's
// settling time) is over, and nothing wakes it again.
bool ComesToSleep() { return RunLoopUntil(LoopAsleep); }

// Load offers no chosen port at 115200, and each Save is appended to the test's vector, so a test
// sees what was remembered and how often.
class RecordedSettings : public SettingsStore {
public:
    // Holds a reference: the fixture declares `saved` before the connection, so the vector
    // outlives it.
    explicit RecordedSettings(std::vector<LinkSettings>& saved) : saved(saved) {}
    LinkSettings Load() override { return {"Select port", "115200"}; }
    void Save(const LinkSettings& settings) override { saved.push_back(settings); }

private:
    std::vector<LinkSettings>& saved;
};

// What the exchange would be told, and the ticks it would be given; each
// tick sends a detect request, as every tenth one does.
class RecordedTalk : public BoardTalk {
public:
    void Told(const LinkNews& news) override { told.push_back(news); }
    void Tick(Serial& port) override
    {
        ++ticks;
        port.Write(kDetect, 5);
    }
    // Only the latest news counts, so an event followed by another is no longer seen.
    bool WasTold(LinkEvent event) const { return !told.empty() && told.back().event == event; }

    static constexpr const char* kDetect = "{DET}";
    std::vector<LinkNews> told;
    int ticks = 0;
};

std::vector<LinkEvent> Events(const std::vector<LinkNews>& told)
{
    // PortsChanged comes whenever the device folder changes, at times a test does not choose, so
    // it is left out of event sequences.
    std::vector<LinkEvent> events;
    for (const LinkNews& news : told)
        if (news.event != LinkEvent::PortsChanged)
            events.push_back(news.event);
    return events;
}

class BoardConnectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeviceFolders folders;
        // Only the by-id folder is set; the other device folders keep their defaults.
        folders.byId = plug.Folder();
        connection = std::make_unique<BoardConnection>(std::make_unique<RecordedSettings>(saved), folders);
        connection->TalkThrough(talk);
        connection->Start();
    }

    void Open(const std::string& port, int baud = 115200)
    {
        // The third part is the settings to remember, the rate as text as Save receives it.
        connection->Open({port, baud, {port, std::to_string(baud)}});
    }

    // Opens the pluggable board by its link and runs until it is ticked.
    void OpenTheBoard()
    {
        plug.Plug();
        Open(plug.LinkPath());
        ASSERT_EQ(connection->Phase(), LinkPhase::Held);
        // An ASSERT in a helper ends only the helper; callers go on unless they check.
        ASSERT_TRUE(RunLoopUntil([this] { return talk.ticks > 0; }));
    }

    bool RunUntilIn(LinkPhase phase)
    {
        return RunLoopUntil([this, phase] { return connection->Phase() == phase; });
    }

    const LinkNews& Last() const { return talk.told.back(); }

    std::string InUseBy(const HoldingProgram& other) const
    {
        // The wording for a port another process holds, built from that process's pid.
        return "in use by port-holder (pid " + std::to_string(other.Pid()) + ")";
    }

    // Declared first, so it is built before and destroyed after everything else, capturing all
    // that the connection logs.
    const OutputCapture log;
    PluggableBoard plug;
    std::vector<LinkSettings> saved;
    RecordedTalk talk;
    std::unique_ptr<BoardConnection> connection;
};

} // namespace

TEST_F(BoardConnectionTest, NothingWakesTheProgramWhileNoPortIsOpen)
{
    EXPECT_EQ(connection->Phase(), LinkPhase::Closed);
    EXPECT_TRUE(ComesToSleep());
    EXPECT_EQ(talk.ticks, 0);
}

TEST_F(BoardConnectionTest, OpenThatFailsSaysWhyAndLeavesNothingToWakeFor)
{
    PseudoBoard board;
    struct Case {
        const char* what;
        std::string port;
        int baud;
        std::string reason;
    };
    // The zero-rate case uses a real pseudo-terminal, so opening succeeds and only setting up
    // fails.
    const Case cases[] = {
        {"an empty port box", "", 115200, "No port was chosen"},
        {"a port that is not there", "/dev/ttyUSB-not-there-3", 115200,
         "Could not open /dev/ttyUSB-not-there-3: No such file or directory"},
        {"a rate that is no number", board.SlavePath(), 0,
         "Could not set up " + board.SlavePath() + ": baud rate 0 is not a positive number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.port, c.baud);
        ASSERT_FALSE(talk.told.empty());
        EXPECT_EQ(Last().event, LinkEvent::OpenFailed);
        EXPECT_EQ(Last().reason, c.reason);
        EXPECT_EQ(connection->Phase(), LinkPhase::Closed);
        // Checked after every case: a failed open must leave no watch or timer behind before the
        // next one.
        EXPECT_TRUE(LoopAsleep());
    }
    EXPECT_TRUE(saved.empty()); // a port that never opened is not remembered
    EXPECT_EQ(talk.ticks, 0);
    // Both lines of the empty-port case are logged in order, the second with the empty port name.
    EXPECT_NE(log.Text().find("No port was chosen\nCould not open port \n"), std::string::npos) << log.Text();
}

TEST_F(BoardConnectionTest, OpenTicksTheTalkUntilCloseAndIsRemembered)
{
    PseudoBoard board;
    Open(board.SlavePath());
    EXPECT_EQ(Events(talk.told), std::vector<LinkEvent>{LinkEvent::Opened});
    EXPECT_EQ(connection->Phase(), LinkPhase::Held);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].port, board.SlavePath());
    EXPECT_EQ(saved[0].baudRate, "115200");
    // Ticks come from the link timer, and each writes a detect request that the board end then
    // reads.
    EXPECT_TRUE(RunLoopUntil([this] { return talk.ticks >= 3; }));
    EXPECT_FALSE(LoopAsleep()); // the link timer ticks while the port is held
    EXPECT_NE(board.Receive(1s).find("{DET}"), std::string::npos);

    // The log quotes the text passed here, not the path that was opened.
    connection->Close("the box's text");
    EXPECT_EQ(Events(talk.told), (std::vector<LinkEvent>{LinkEvent::Opened, LinkEvent::Closed}));
    EXPECT_EQ(connection->Phase(), LinkPhase::Closed);
    EXPECT_TRUE(LoopAsleep());
    const std::string lines = log.Text();
    EXPECT_NE(lines.find("Port " + board.SlavePath() + " opened at 115200\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Port the box's text closed\n"), std::string::npos) << lines;
}

TEST_F(BoardConnectionTest, QuitRemembersAndReleasesAHeldPortTellingNobody)
{
    // With nothing held, Quit saves nothing; once the board is held it saves the settings shown
    // and releases the port, with no news to the talk.
    connection->Quit({"shown", "9600"}, "shown");
    EXPECT_TRUE(saved.empty()); // nothing held, nothing done
    OpenTheBoard();
    connection->Quit({"shown", "9600"}, "shown");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].port, "shown");
    EXPECT_EQ(saved[1].baudRate, "9600");
    EXPECT_EQ(Events(talk.told), std::vector<LinkEvent>{LinkEvent::Opened});
    EXPECT_EQ(connection->Phase(), LinkPhase::Closed);
    EXPECT_FALSE(HoldsDevice(DeviceNumber(plug.LinkPath())));
    EXPECT_TRUE(ComesToSleep());
}

TEST_F(BoardConnectionTest, UnpluggedBoardIsWaitedForAsleepAndTakenBackWhenItReturns)
{
    OpenTheBoard();
    plug.Unplug();
    // Unplugging removes the link, and the connection moves to Waiting with a reason naming the
    // link's path.
    ASSERT_TRUE(RunUntilIn(LinkPhase::Waiting));
    EXPECT_EQ(Last().event, LinkEvent::Unplugged);
    EXPECT_EQ(Last().reason, "The board was unplugged from " + plug.LinkPath());
    EXPECT_TRUE(ComesToSleep()); // until the board shows up again
    const int ticks = talk.ticks;

    plug.Plug(); // another pseudo-terminal: found by its link
    ASSERT_TRUE(RunUntilIn(LinkPhase::Held));
    EXPECT_EQ(Events(talk.told), (std::vector<LinkEvent>{LinkEvent::Opened, LinkEvent::Unplugged, LinkEvent::Back}));
    EXPECT_EQ(talk.ticks, ticks); // none while it was away
    EXPECT_TRUE(RunLoopUntil([&] { return talk.ticks > ticks; }));
    EXPECT_TRUE(HoldsDevice(DeviceNumber(plug.LinkPath())));
    const std::string lines = log.Text();
    EXPECT_NE(lines.find("The board was unplugged from " + plug.LinkPath() + "\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("The board is back on " + plug.LinkPath() + "\n"), std::string::npos) << lines;
}

TEST_F(BoardConnectionTest, StepsAsideWithinATickAndComesBackOnceTheOtherProgramIsDone)
{
    OpenTheBoard();
    // With the pace stopped nothing ticks on its own, so the single Tick below is what finds the
    // port held elsewhere.
    connection->Pace().Stop(); // ticked by hand
    HoldingProgram other(plug.LinkPath(), HoldingProgram::Hold::OpenOnly);
    ASSERT_TRUE(other.Holds());
    connection->Tick();
    EXPECT_EQ(connection->Phase(), LinkPhase::Waiting);
    EXPECT_EQ(Last().event, LinkEvent::SteppedAside);
    EXPECT_EQ(Last().reason, "Stepped aside from " + plug.LinkPath() + ", " + InUseBy(other) +
                                 "; waiting until it is free");
    EXPECT_FALSE(HoldsDevice(DeviceNumber(plug.LinkPath())));
    EXPECT_TRUE(ComesToSleep()); // while the other program holds the port

    connection->Pace().Start();
    other.Release();
    ASSERT_TRUE(RunUntilIn(LinkPhase::Held));
    EXPECT_EQ(Events(talk.told),
              (std::vector<LinkEvent>{LinkEvent::Opened, LinkEvent::SteppedAside, LinkEvent::Back}));
}

TEST_F(BoardConnectionTest, BoardBackButHeldByAnotherProgramIsTakenOnceItIsFree)
{
    OpenTheBoard();
    plug.Unplug();
    ASSERT_TRUE(RunUntilIn(LinkPhase::Waiting));
    plug.Plug();
    // The other holder takes the port as soon as the board is back, so the connection finds it
    // busy until reset releases it.
    auto uploader = std::make_unique<HoldingProgram>(plug.LinkPath());
    ASSERT_TRUE(uploader->Holds());
    const std::string busy =
        "The board is back on " + plug.LinkPath() + " but " + InUseBy(*uploader) + "; waiting until it is free";
    ASSERT_TRUE(RunLoopUntil([this] { return talk.WasTold(LinkEvent::BackButBusy); }));
    EXPECT_EQ(Last().reason, busy);
    EXPECT_EQ(connection->Phase(), LinkPhase::Waiting);

    uploader.reset();
    ASSERT_TRUE(RunUntilIn(LinkPhase::Held));
    EXPECT_EQ(Last().event, LinkEvent::Back);
    const std::string lines = log.Text();
    EXPECT_EQ(lines.find(busy + "\n"), lines.rfind(busy + "\n")) << lines; // logged once, however often tried
}

TEST_F(BoardConnectionTest, CloseEndsTheWaitForTheBoard)
{
    OpenTheBoard();
    plug.Unplug();
    ASSERT_TRUE(RunUntilIn(LinkPhase::Waiting));
    // Closing while Waiting ends the wait: plugging the board in again afterwards does not bring
    // the connection back.
    connection->Close(plug.LinkPath());
    EXPECT_EQ(Last().event, LinkEvent::Closed);
    plug.Plug();
    EXPECT_TRUE(ComesToSleep());
    EXPECT_EQ(connection->Phase(), LinkPhase::Closed);
    EXPECT_FALSE(HoldsDevice(DeviceNumber(plug.LinkPath())));
}

TEST_F(BoardConnectionTest, ResetTellsTheTalkAndPulsesDtrOnce)
{
    OpenTheBoard();
    // Waits for the pulse made on opening, so its lines do not mix with those of the reset.
    ASSERT_TRUE(RunLoopUntil([this] { return log.Text().find("DTR on result") != std::string::npos; }));
    const OutputCapture pulse; // past the pulse of the receive thread
    connection->Reset();
    EXPECT_EQ(Last().event, LinkEvent::Reset);
    EXPECT_EQ(connection->Phase(), LinkPhase::Held);
    EXPECT_TRUE(RunLoopUntil([&] { return pulse.Text().find("DTR on result") != std::string::npos; }));
    EXPECT_EQ(pulse.Text(), "DTR off result: 0\nDTR on result: 0\n"); // no DTR line on a pseudo-terminal
}

TEST_F(BoardConnectionTest, DeviceThatComesOrGoesIsToldOnceItsEventsAreOver)
{
    // With no port open, each plug and unplug must end in exactly one PortsChanged, told once the
    // device's events settle.
    plug.Plug();
    ASSERT_TRUE(RunLoopUntil([this] { return talk.WasTold(LinkEvent::PortsChanged); }));
    talk.told.clear();
    plug.Unplug();
    ASSERT_TRUE(RunLoopUntil([this] { return talk.WasTold(LinkEvent::PortsChanged); }));
    EXPECT_EQ(talk.told.size(), 1u);
    EXPECT_TRUE(ComesToSleep());
}
