// End to end: the virtual board as a process of its own on a pseudo-terminal,
// the real dialog with its real timers in this one.

#include "base/field_reading.h"
#include "dialog_fixture.h"

#include <wx/notebook.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <cctype>
#include <optional>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The virtual board with its standard input and output on pipes.
class VirtualBoard {
public:
    explicit VirtualBoard(std::vector<const char*> options = {})
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<const char*> argv = {VIRTUAL_BOARD, "--plain", "--id", "7"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(nullptr);
        posix_spawn(&pid, VIRTUAL_BOARD, &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
        const std::string first = WaitForLine("port ", 5000);
        if (!first.empty())
            port = first.substr(5);
    }

    ~VirtualBoard()
    {
        Type("quit");
        close(input);
        // It ends at "quit"; one that does not is killed after 5 s.
        for (int waited = 0; waitpid(pid, nullptr, WNOHANG) == 0; waited += 10) {
            if (waited >= 5000) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                break;
            }
            usleep(10000);
        }
        close(output);
    }

    void Type(const std::string& line) const
    {
        const std::string text = line + "\n";
        if (write(input, text.data(), text.size()) < 0)
            ADD_FAILURE() << "the virtual board is gone";
    }

    // The first line of its output starting with `prefix`, read while the
    // dialog's event loop keeps running; empty after `milliseconds`.
    std::string WaitForLine(const std::string& prefix, int milliseconds)
    {
        const std::vector<std::string> lines = LinesUntil(prefix, milliseconds);
        return lines.empty() || lines.back().rfind(prefix, 0) != 0 ? std::string() : lines.back();
    }

    // The lines of its output up to and with the first starting with
    // `prefix`, or those that came in `milliseconds` when none does.
    std::vector<std::string> LinesUntil(const std::string& prefix, int milliseconds)
    {
        std::vector<std::string> lines;
        for (int waited = 0; waited < milliseconds; waited += 20) {
            pollfd ready{output, POLLIN, 0};
            if (poll(&ready, 1, 0) > 0) {
                char chunk[4096];
                const ssize_t count = read(output, chunk, sizeof chunk);
                if (count > 0)
                    pending.append(chunk, static_cast<std::size_t>(count));
            }
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (lines.back().rfind(prefix, 0) == 0)
                    return lines;
            }
            DialogTest::RunEventLoop(20);
        }
        return lines;
    }

    std::string port;

private:
    pid_t pid = -1;
    int input = -1, output = -1;
    std::string pending;
};

class VirtualBoardTest : public DialogTest {};

} // namespace

TEST_F(VirtualBoardTest, OpenIdentifyMonitorAndDriveTheBoard)
{
    VirtualBoard board;
    ASSERT_FALSE(board.port.empty());
    ShowPage(Page::Indication);
    SetText(kUnitField, "0");
    SetText(kPositionField, "0");
    SetText(kLengthField, "8");
    SetText(kTestDataField, "12345678");
    ShowPage(Page::DiscrCtrls);

    SetText(kPortBox, board.port);
    Click(kOpenButton);
    ASSERT_FALSE(Find(kOpenButton)->IsEnabled());

    // The first detect request comes after the reset second; the board answers.
    EXPECT_EQ(board.WaitForLine("detect", 5000), "detect ||");
    RunEventLoopUntil([&] { return Text(kDeviceField) == "7"; });
    EXPECT_EQ(Text(kDeviceField), "7");
    EXPECT_EQ(Text(kStatusLabel), "Connected");

    board.Type("1A3");
    RunEventLoopUntil([&] { return Text(kEventIdField) == "163"; });
    EXPECT_EQ(Text(kEventIdField), "163");
    EXPECT_EQ(Text(kEventBodyField), "{1A3}");

    Find<wxNotebook>(kNotebook)->SetSelection(IndexOf(Page::Indication));
    EXPECT_EQ(board.WaitForLine("numeric", 5000), "numeric |12345678" + std::string(120, ' ') + "|");
    EXPECT_EQ(board.WaitForLine("discrete", 5000), "discrete |" + std::string(64, '0') + "|");

    // The board goes silent: the dialog says so.
    board.Type("silent");
    RunEventLoopUntil([&] { return Text(kStatusLabel) == "Disconnected"; });
    EXPECT_EQ(Text(kStatusLabel), "Disconnected");
    Click(kCloseButton);
}

// As the README tells a new user: a board that is quit and started again on
// the same link is taken back, like a real board plugged in again. The board
// does not hold its own port, so nothing takes it for another program.
TEST_F(VirtualBoardTest, StartedAgainOnTheSameLinkTheBoardIsTakenBack)
{
    const std::string link = std::string(std::getenv("XDG_CONFIG_HOME")) + "/board";
    std::optional<VirtualBoard> board(std::in_place, std::vector<const char*>{"--link", link.c_str()});
    ASSERT_FALSE(board->port.empty());
    SetText(kPortBox, link);
    Click(kOpenButton);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Text(kStatusLabel) == "Connected"; }));

    board.reset(); // "quit": the board is unplugged
    ASSERT_TRUE(RunEventLoopUntil([&] { return Text(kStatusLabel) == "Disconnected"; }));
    EXPECT_TRUE(Find(kCloseButton)->IsEnabled()) << "the program stopped waiting for the board";
    SetText(kDeviceField, "");

    board.emplace(std::vector<const char*>{"--link", link.c_str()});
    ASSERT_FALSE(board->port.empty());
    EXPECT_TRUE(RunEventLoopUntil([&] { return Text(kStatusLabel) == "Connected"; }))
        << "status tip: " << Find(kStatusLabel)->GetToolTipText().utf8_string();
    EXPECT_EQ(Text(kDeviceField), "7");
    EXPECT_FALSE(Find(kOpenButton)->IsEnabled());
    Click(kCloseButton);
}

// The board reads frames by their heads and its memory sizes: the largest
// frames and test data made of the protocol's own characters show whole.
TEST_F(VirtualBoardTest, EverySizeAndEveryByteOfTestDataShowsAsSent)
{
    VirtualBoard board({"--numeric", "384", "--discrete", "1024"});
    ASSERT_FALSE(board.port.empty());
    SetText(kNumericSizeBox, "384");
    SetText(kDiscreteSizeBox, "1024");
    ShowPage(Page::Indication);
    SetText(kUnitField, "47");
    SetText(kPositionField, "0");
    SetText(kLengthField, "8");
    SetText(kTestDataField, "{!}}{!{!");
    SetText(kPortBox, board.port);
    Click(kOpenButton);
    ASSERT_FALSE(Find(kOpenButton)->IsEnabled());
    Find<wxNotebook>(kNotebook)->SetSelection(IndexOf(Page::Indication));
    EXPECT_EQ(board.WaitForLine("numeric", 3000), "numeric |" + std::string(376, ' ') + "{!}}{!{!|");
    EXPECT_EQ(board.WaitForLine("discrete", 1000), "discrete |" + std::string(1024, '0') + "|");
    Click(kCloseButton);
}

// The board plays an analog input: its readings come in as control events
// whose value follows the sweep, in the short form up to identifier 255 and
// the long one above, until it is told to stop.
TEST_F(VirtualBoardTest, PlaysAnAnalogInputUntilItStops)
{
    VirtualBoard board;
    ASSERT_FALSE(board.port.empty());
    SetText(kPortBox, board.port);
    Click(kOpenButton);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Text(kDeviceField) == "7"; }));

    board.Type("analog 163 0 65535 1000 0");
    // {1A3VVVV}: kind 1, input 163, four hexadecimal digits of reading.
    const auto isReading = [](const std::string& body) {
        return body.size() == 9 && body.compare(0, 4, "{1A3") == 0 && body.back() == '}' &&
               std::all_of(body.begin() + 4, body.end() - 1,
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(c); });
    };
    std::set<std::string> bodies;
    RunEventLoopUntil([&] {
        if (Text(kEventIdField) == "163")
            bodies.insert(Text(kEventBodyField));
        return bodies.size() >= 3;
    });
    EXPECT_GE(bodies.size(), 3u);
    for (const std::string& body : bodies)
        EXPECT_TRUE(isReading(body)) << body;

    board.Type("analog 300 40000 40000 0 0 1000");
    RunEventLoopUntil([&] { return Text(kEventIdField) == "300"; });
    EXPECT_EQ(Text(kEventBodyField), "{112C9C40}");

    board.Type("analog off");
    ASSERT_EQ(board.WaitForLine("analog |off|", 20000), "analog |off|");
    // Two detect requests later, a fifth of a second or more has passed: an
    // input still playing would have sent readings by then.
    std::vector<std::string> after = board.LinesUntil("detect", 20000);
    const std::vector<std::string> more = board.LinesUntil("detect", 20000);
    after.insert(after.end(), more.begin(), more.end());
    ASSERT_EQ(std::count(after.begin(), after.end(), "detect ||"), 2);
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const std::string& line) { return line.rfind("sent |{1", 0) == 0; }),
              0);
    Click(kCloseButton);
}

// Calibrating from the board itself: NumCtrls follows the played input, and
// a sweep over its travel fills the device range without a reading typed.
TEST_F(VirtualBoardTest, NumCtrlsFollowsAndSweepsTheBoardsAnalogInput)
{
    VirtualBoard board;
    ASSERT_FALSE(board.port.empty());
    ShowPage(Page::NumCtrls);
    SetText(kPortBox, board.port);
    Click(kOpenButton);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Text(kDeviceField) == "7"; }));

    board.Type("analog 163 20000 20000 0 0 100");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Text(kInputCurrentValueField) == "20000"; }));
    EXPECT_EQ(Text(kInputEventIdField), "163");
    EXPECT_EQ(Text(kInputEventBodyField), "{1A34E20}");

    // Readings of the steady input may still be on their way: the sweep
    // starts once the swept input shows.
    board.Type("analog 163 1000 9000 400 20 200");
    ASSERT_TRUE(RunEventLoopUntil([&] { return FieldInteger(Find<wxTextCtrl>(kInputCurrentValueField)) <= 9020; }));
    Toggle(kSweepButton, true);
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return FieldInteger(Find<wxTextCtrl>(kInputDeviceMinField)) <= 1020 &&
               FieldInteger(Find<wxTextCtrl>(kInputDeviceMaxField)) >= 8980;
    }));
    Toggle(kSweepButton, false);
    EXPECT_GE(FieldInteger(Find<wxTextCtrl>(kInputDeviceMinField)), 980);
    EXPECT_LE(FieldInteger(Find<wxTextCtrl>(kInputDeviceMaxField)), 9020);
    board.Type("analog off");
    Click(kCloseButton);
}
