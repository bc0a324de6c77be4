// The real program, run as an ordinary user, against a board that stalls
// behind real drivers: the board gets detect requests, "Comm.Error" shows
// once it takes nothing more, Close leaves the window answering and the port
// free for another program while the kernel would still wait to send, the
// port opens again, and Quit (or the close box) ends the program. A board
// unplugged and plugged in again: the port list follows it; an open port is
// let go at once, so the board gets its old name back, and the program takes
// the board back by itself, but not another board on that name. Debian's
// avrdude uploads over the same port while the program is connected: the
// program steps aside for it and takes the board back after.

#include "node_events.h"
#include "rig.h"
#include "uploadable_board.h"
#include "x11_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iostream>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Under the guest's emulated CPUs the dialog takes 6-16 s to appear and
// everything else is slow too: deadlines are generous, but well under the
// kernel's closing wait of 30 s where they stand for "at once".
constexpr auto kStartDeadline = seconds(120);
constexpr auto kBoardDeadline = seconds(60);
constexpr auto kAtOnce = seconds(10);

constexpr const char* kTitle = "Config helper 0.3.2 - extended IO edition";
// Where things are in the dialog (see docs/page-2.png): the device bar's
// buttons and status label from the right-hand edge, the tabs from the left.
constexpr int kButtonFromRight = 103;
constexpr int kOpenButtonY = 248;
constexpr int kCloseButtonY = 320;
constexpr int kQuitButtonY = 640;
constexpr int kStatusFromRight = 200, kStatusY = 50, kStatusWidth = 195, kStatusHeight = 22;
constexpr int kIndicationTabX = 667, kTabY = 23;

struct Colour {
    unsigned red, green, blue;
};
// The status label's colours (link/link_state.h).
constexpr Colour kConnected{0, 176, 0}, kDisconnected{128, 128, 0}, kCommError{255, 0, 0};

namespace fs = std::filesystem;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Waits up to `timeout` for the child to end; its wait status, or -1.
int WaitForExit(pid_t pid, milliseconds timeout)
{
    int status = -1;
    WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout);
    return status;
}

// Another program of the user (an uploader, a terminal) takes the port as
// the program did: opens it and locks it. Whether it could within `timeout`.
bool PortFreeForOthers(const User& user, const std::string& port, milliseconds timeout)
{
    return AsUser(user, [&] {
        return WaitUntil(
            [&] {
                const int fd = open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    return false;
                const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
                close(fd);
                return locked;
            },
            timeout);
    });
}

// The program, started as the user with the port and rate in its settings,
// logging to a file; killed if a test leaves it running.
class Program {
public:
    // With a session `bus`, the program's accessibility bridge is on it.
    Program(const User& user, const std::string& port, int baud, const std::string& bus = {})
    {
        char made[] = "/tmp/kernel-program-XXXXXX";
        if (!mkdtemp(made))
            return;
        folder = made;
        std::ofstream(folder + "/KorvaneConfigHelperExtIO.conf") << "SerialPort=" << port << "\nBaudRate=" << baud << "\n";
        std::filesystem::create_directory(folder + "/run");
        std::filesystem::copy_file(std::getenv("XAUTHORITY"), folder + "/Xauthority");
        // The folder and all in it are the user's; without them the program does not start.
        bool given = chown(folder.c_str(), user.uid, user.gid) == 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            given &= chown(entry.path().c_str(), user.uid, user.gid) == 0;
        if (!given || chmod((folder + "/run").c_str(), 0700) != 0)
            return;

        std::vector<std::string> variables = {"HOME=" + folder, "XDG_CONFIG_HOME=" + folder,
                                              "XDG_RUNTIME_DIR=" + folder + "/run",
                                              "XAUTHORITY=" + folder + "/Xauthority", "CONFIG_HELPER_LOG=stderr",
                                              "GSETTINGS_BACKEND=memory"};
        variables.push_back(bus.empty() ? "NO_AT_BRIDGE=1" : "DBUS_SESSION_BUS_ADDRESS=" + bus);
        for (const char* inherited : {"DISPLAY", "GDK_BACKEND", "LANG", "PATH"})
            if (const char* value = std::getenv(inherited))
                variables.push_back(std::string(inherited) + "=" + value);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        const int log = open((folder + "/log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        pid = fork();
        if (pid == 0) {
            BecomeUser(user);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            char* argv[] = {const_cast<char*>(HELPER_PROGRAM), nullptr};
            execve(HELPER_PROGRAM, argv, envp.data());
            _exit(127);
        }
        close(log);
    }
    ~Program()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return pid; }
    void Ended() { pid = 0; }
    // Its log lines so far.
    std::string Log() const
    {
        std::ifstream log(folder + "/log");
        return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }

private:
    std::string folder;
    pid_t pid = 0;
};

// How the user ends the program.
enum class Ending { QuitButton, CloseBox };
struct Scenario {
    const char* pair;
    int baud;
    Ending ending;
    const char* name;
};
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name << " at " << scenario.baud; }
// The pairs whose board can stall. The generic usb-serial driver keeps its
// line at 9600 whatever is asked, so that port is opened at 9600. Once more
// on acm, ended with the close box as a window manager sends it.
constexpr Scenario kScenarios[] = {
    {"acm", 115200, Ending::QuitButton, "acm"},
    {"usbgen", 9600, Ending::QuitButton, "usbgen"},
    {"uart", 115200, Ending::QuitButton, "uart"},
    {"acm", 115200, Ending::CloseBox, "acm_close_box"},
};

// The program, its dialog and a board on one pair.
class ProgramAndBoard : public testing::TestWithParam<Scenario> {
protected:
    void SetUp() override
    {
        // A boot without one of its pairs would leave that driver untested.
        ASSERT_TRUE(FindPair(GetParam().pair, pair)) << "this boot has no " << GetParam().pair << " pair";
        ASSERT_TRUE(TestUser(user)) << "KERNEL_TEST_USER names no ordinary user";
        ASSERT_TRUE(x11.Connected()) << "no X display";
        board = std::make_unique<RigBoard>(pair.board);
    }
    bool StatusShows(Colour colour)
    {
        return x11.ShowsColour(window, x11.Width(window) - kStatusFromRight, kStatusY, kStatusWidth, kStatusHeight,
                               colour.red, colour.green, colour.blue);
    }
    bool WaitForStatus(Colour colour, milliseconds timeout)
    {
        return WaitUntil([&] { return StatusShows(colour); }, timeout);
    }
    void Press(int fromRight, int y) { x11.Click(window, x11.Width(window) - fromRight, y); }
    // The board reads until a detect request came; whether one did.
    bool DetectRequestArrives()
    {
        const std::string got = board->ReadUntil(
            [](const std::string& seen) { return seen.find("{DET}") != std::string::npos; }, kBoardDeadline);
        return got.find("{DET}") != std::string::npos;
    }
    // The board answers detect requests until the status says "Connected".
    bool Connects()
    {
        return WaitUntil(
            [&] {
                if (board->ReadUntilQuiet(milliseconds(50), milliseconds(200)).find("{DET}") != std::string::npos)
                    board->Send("{F01}");
                return StatusShows(kConnected);
            },
            kBoardDeadline);
    }
    void Report(const std::string& what, Clock::time_point since)
    {
        std::cout << "[ figures  ] " << pair.name << ": " << what << ": " << SecondsSince(since) << " s" << std::endl;
    }

    RigPair pair;
    User user;
    X11Session x11;
    unsigned long window = 0;
    std::unique_ptr<RigBoard> board;
};

class StalledBoard : public ProgramAndBoard {
protected:
    // The board stops taking bytes; whether "Comm.Error" shows.
    bool StallShowsCommError()
    {
        board->Close();
        const auto start = Clock::now();
        const bool shown = WaitForStatus(kCommError, seconds(120));
        Report("\"Comm.Error\" after the stall", start);
        return shown;
    }
};

// A D-Bus session bus of the user's own, for the accessibility bridge. The
// services it starts (the accessibility bus and registry) need the display.
class SessionBus {
public:
    explicit SessionBus(const User& user)
    {
        char made[] = "/tmp/kernel-bus-XXXXXX";
        if (!mkdtemp(made))
            return;
        folder = made;
        const std::string xauthority = folder + "/Xauthority";
        std::error_code error;
        fs::copy_file(std::getenv("XAUTHORITY"), xauthority, error);
        if (error || chown(xauthority.c_str(), user.uid, user.gid) != 0 ||
            chown(folder.c_str(), user.uid, user.gid) != 0)
            return;
        const std::string listen = "--address=unix:path=" + folder + "/bus";
        std::string display = std::string("DISPLAY=") + std::getenv("DISPLAY"), xauth = "XAUTHORITY=" + xauthority;
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid = fork();
        if (pid == 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            BecomeUser(user);
            char* envp[] = {display.data(), xauth.data(), const_cast<char*>("HOME=/nonexistent"),
                            const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
            char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                            const_cast<char*>("--nofork"), const_cast<char*>(listen.c_str()), nullptr};
            execve("/usr/bin/dbus-daemon", argv, envp);
            _exit(127);
        }
        close(quiet);
        if (pid > 0 && WaitUntil([&] { return fs::exists(folder + "/bus"); }, kAtOnce))
            address = "unix:path=" + folder + "/bus";
    }
    ~SessionBus()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!folder.empty())
            fs::remove_all(folder);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when the bus did not start.
    const std::string& Address() const { return address; }

private:
    std::string folder, address;
    pid_t pid = 0;
};

// The program's port box as a screen reader reads it (port_box.py, run as
// the user on the program's session bus).
class PortBoxReader {
public:
    PortBoxReader(const User& user, const std::string& bus, pid_t program)
    {
        int questions[2], answers[2];
        if (pipe2(questions, O_CLOEXEC) != 0)
            return;
        if (pipe2(answers, O_CLOEXEC) != 0) {
            close(questions[0]);
            close(questions[1]);
            return;
        }
        pid = fork();
        if (pid == 0) {
            dup2(questions[0], STDIN_FILENO);
            dup2(answers[1], STDOUT_FILENO);
            BecomeUser(user);
            std::string busVariable = "DBUS_SESSION_BUS_ADDRESS=" + bus, pidArgument = std::to_string(program);
            char* envp[] = {busVariable.data(), const_cast<char*>("HOME=/nonexistent"), nullptr};
            char* argv[] = {const_cast<char*>(kPython), const_cast<char*>(PORT_BOX_READER), pidArgument.data(),
                            nullptr};
            execve(kPython, argv, envp);
            _exit(127);
        }
        close(questions[0]);
        close(answers[1]);
        ask = questions[1];
        hear = answers[0];
    }
    ~PortBoxReader()
    {
        if (ask >= 0)
            close(ask); // the reader ends at the end of its questions
        if (hear >= 0)
            close(hear);
        if (pid > 0 && WaitForExit(pid, kAtOnce) == -1) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    PortBoxReader(const PortBoxReader&) = delete;
    PortBoxReader& operator=(const PortBoxReader&) = delete;

    // Whether the box's list comes to hold `name` (or, `listed` false, to
    // lack it) within the reader's deadline of 60 s.
    bool ComesTo(bool listed, const std::string& name) const
    {
        const std::string question = (listed ? "has " : "lacks ") + name + "\n";
        if (ask < 0 || write(ask, question.data(), question.size()) != static_cast<ssize_t>(question.size()))
            return false;
        std::string answer;
        char c = 0;
        pollfd in{hear, POLLIN, 0};
        while (poll(&in, 1, 90000) == 1 && read(hear, &c, 1) == 1 && c != '\n')
            answer += c;
        return answer == "yes";
    }

private:
    static constexpr const char* kPython = "/usr/bin/python3"; // Debian's, with the AT-SPI bindings
    pid_t pid = 0;
    int ask = -1, hear = -1;
};

// Whether the process has the device open (a node removed since it was
// opened reads "(deleted)").
bool Holds(pid_t pid, const std::string& device)
{
    std::error_code error;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code unreadable;
        const std::string target = fs::read_symlink(it->path(), unreadable).string();
        if (target == device || target == device + " (deleted)")
            return true;
    }
    return false;
}

std::size_t Occurrences(const std::string& text, const std::string& line)
{
    std::size_t count = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++count;
    return count;
}

class UnpluggedBoard : public ProgramAndBoard {
protected:
    // The name the kernel gives the next CDC-ACM device when the program
    // still held the old one.
    static constexpr const char* kNextName = "/dev/ttyACM1";
    // How long a board with other ids stays plugged in while the program must
    // leave it alone: many times its settling time and retry time.
    static constexpr auto kNotTaken = seconds(5);

    // The USB product id of the device behind the program side, from sysfs.
    std::string UsbProduct() const
    {
        std::ifstream id("/sys/class/tty/" + fs::path(pair.program).filename().string() + "/device/../idProduct");
        std::string product;
        id >> product;
        return product;
    }
    bool Present() const { return fs::exists(pair.program) || fs::exists(kNextName); }
    // The board comes back; whether under its old name (then given to
    // dialout, as udev would).
    bool ComesBackUnderItsName()
    {
        if (!WaitUntil([&] { return Present(); }, kBoardDeadline))
            return false;
        return fs::exists(pair.program) && !fs::exists(kNextName) && GiveToDialout(pair.program, kAtOnce);
    }
};

} // namespace

TEST_P(StalledBoard, CloseAndQuitNeverWaitForTheKernel)
{
    board->Open();
    Program program(user, pair.program, GetParam().baud);
    ASSERT_GT(program.Pid(), 0) << "the program's folder could not be made the user's, or fork failed";
    const auto started = Clock::now();
    window = x11.WaitForWindow(program.Pid(), kTitle, kStartDeadline);
    ASSERT_NE(window, 0u) << "the dialog did not appear\n" << program.Log();
    Report("dialog shown", started);

    // Indication page in front: test data flows as well as detect requests.
    x11.Click(window, kIndicationTabX, kTabY);
    Press(kButtonFromRight, kOpenButtonY);
    ASSERT_TRUE(DetectRequestArrives()) << "no detect request reached the board\n" << program.Log();
    ASSERT_TRUE(Connects()) << "\"Connected\" did not show\n" << program.Log();
    ASSERT_TRUE(StallShowsCommError()) << program.Log();

    // Close while the driver still holds what the board never took.
    Press(kButtonFromRight, kCloseButtonY);
    const auto closed = Clock::now();
    const bool answered = x11.Answers(window, kAtOnce);
    Report(answered ? "window answered after Close" : "window did NOT answer within 10 s of Close", closed);
    EXPECT_TRUE(answered) << "the window froze on Close\n" << program.Log();
    if (!answered) {
        x11.Answers(window, seconds(60));
        Report("window answered again after Close", closed);
    }
    EXPECT_TRUE(WaitForStatus(kDisconnected, kAtOnce)) << "\"Disconnected\" did not show after Close";
    const bool free = PortFreeForOthers(user, pair.program, kAtOnce);
    Report(free ? "port free for another program after Close" : "port NOT free within 10 s of Close", closed);
    EXPECT_TRUE(free) << "another program could not take the port\n" << program.Log();
    if (!free)
        PortFreeForOthers(user, pair.program, seconds(60));

    // The board takes bytes again; the port opens again.
    board->Open();
    Press(kButtonFromRight, kOpenButtonY);
    ASSERT_TRUE(DetectRequestArrives()) << "no detect request after opening again\n" << program.Log();

    // Quit while the driver holds what a stalled board never took.
    ASSERT_TRUE(StallShowsCommError()) << program.Log();
    const bool closeBox = GetParam().ending == Ending::CloseBox;
    if (closeBox)
        x11.RequestClose(window);
    else
        Press(kButtonFromRight, kQuitButtonY);
    const std::string how = closeBox ? "the close box" : "Quit";
    const auto quit = Clock::now();
    int status = WaitForExit(program.Pid(), kAtOnce);
    Report(status != -1 ? "process ended after " + how : "process still running 10 s after " + how, quit);
    EXPECT_NE(status, -1) << "the program did not end within 10 s of " << how << "\n" << program.Log();
    if (status == -1) {
        status = WaitForExit(program.Pid(), seconds(60));
        Report("process ended after " + how, quit);
    }
    if (status != -1) {
        program.Ended();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.Log();
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, StalledBoard, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST_P(UnpluggedBoard, LetGoAtOnceAndTakenBackByItself)
{
    GadgetCable cable(kAcmGadget, pair.program);
    ASSERT_TRUE(cable.Plugged()) << "the CDC-ACM gadget is not bound to a UDC";
    const std::string unplugged = "The board was unplugged from " + pair.program;
    const std::string back = "The board is back on " + pair.program;
    const std::string name = fs::path(pair.program).filename();
    SessionBus bus(user);
    ASSERT_FALSE(bus.Address().empty()) << "no session bus";
    Program program(user, pair.program, GetParam().baud, bus.Address());
    ASSERT_GT(program.Pid(), 0);
    PortBoxReader box(user, bus.Address(), program.Pid()); // starts while the program does
    window = x11.WaitForWindow(program.Pid(), kTitle, kStartDeadline);
    ASSERT_NE(window, 0u) << "the dialog did not appear\n" << program.Log();

    // With no port open, the port list follows the board going and coming.
    {
        const auto asked = Clock::now();
        ASSERT_TRUE(box.ComesTo(true, name)) << "the port box does not list " << name;
        Report("port box read over AT-SPI", asked);
        ASSERT_TRUE(cable.Unplug());
        const auto pulled = Clock::now();
        EXPECT_TRUE(box.ComesTo(false, name)) << name << " still listed after the unplug";
        Report("port list without the board", pulled);
        ASSERT_TRUE(cable.PlugIn());
        const auto plugged = Clock::now();
        EXPECT_TRUE(box.ComesTo(true, name)) << name << " not listed again after the plug";
        Report("port list with the board again", plugged);
        ASSERT_TRUE(GiveToDialout(pair.program, kBoardDeadline));
    }

    // Open: detection runs.
    board->Open();
    Press(kButtonFromRight, kOpenButtonY);
    ASSERT_TRUE(DetectRequestArrives()) << "no detect request reached the board\n" << program.Log();
    ASSERT_TRUE(Connects()) << "\"Connected\" did not show\n" << program.Log();

    // Unplugged: the program lets go of the port at once.
    ASSERT_TRUE(cable.Unplug());
    const auto pulled = Clock::now();
    const bool told = WaitUntil([&] { return Occurrences(program.Log(), unplugged) == 1; }, kAtOnce);
    EXPECT_TRUE(told) << "no \"" << unplugged << "\"\n" << program.Log();
    const bool letGo = WaitUntil([&] { return !Holds(program.Pid(), pair.program); }, kAtOnce);
    Report(letGo ? "port let go after the unplug" : "port still held 10 s after the unplug", pulled);
    ASSERT_TRUE(letGo) << program.Log();
    EXPECT_TRUE(WaitForStatus(kDisconnected, kAtOnce)) << "\"Disconnected\" did not show after the unplug";
    board->Close(); // the unplug hung its tty up

    // Plugged in again: the old name, taken back by the program itself, and
    // the board is detected again.
    board->Open();
    ASSERT_TRUE(cable.PlugIn());
    const auto plugged = Clock::now();
    ASSERT_TRUE(ComesBackUnderItsName()) << "the board did not come back as " << pair.program;
    Report("device back", plugged);
    const bool tookBack = WaitUntil([&] { return Occurrences(program.Log(), back) == 1; }, kBoardDeadline);
    Report(tookBack ? "port open again after the plug" : "port NOT open again 60 s after the plug", plugged);
    ASSERT_TRUE(tookBack) << "no \"" << back << "\"\n" << program.Log();
    ASSERT_TRUE(DetectRequestArrives()) << "no detect request after the board came back\n" << program.Log();
    ASSERT_TRUE(Connects()) << "\"Connected\" did not show after the board came back\n" << program.Log();

    // Another board on the same name (other USB ids) is left alone; the board
    // itself is still taken back after it.
    ASSERT_TRUE(cable.Unplug());
    ASSERT_TRUE(WaitUntil([&] { return !Holds(program.Pid(), pair.program); }, kAtOnce)) << program.Log();
    board->Close();
    ASSERT_TRUE(cable.SetProduct("0x0044"));
    board->Open();
    ASSERT_TRUE(cable.PlugIn());
    ASSERT_TRUE(ComesBackUnderItsName()) << "the other board did not come as " << pair.program;
    ASSERT_EQ(UsbProduct(), "0044") << "the board came back with its own ids";
    const std::string seen = board->ReadUntil(
        [](const std::string& read) { return read.find("{DET}") != std::string::npos; }, kNotTaken);
    EXPECT_EQ(seen.find("{DET}"), std::string::npos) << "the program talked to another board\n" << program.Log();
    EXPECT_EQ(Occurrences(program.Log(), back), 1u) << program.Log();
    EXPECT_FALSE(Holds(program.Pid(), pair.program)) << program.Log();
    ASSERT_TRUE(cable.Unplug());
    ASSERT_TRUE(WaitUntil([&] { return !Present(); }, kAtOnce));
    board->Close();
    ASSERT_TRUE(cable.SetProduct(cable.Product()));
    board->Open();
    ASSERT_TRUE(cable.PlugIn());
    ASSERT_TRUE(ComesBackUnderItsName()) << "the board did not come back as " << pair.program;
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(program.Log(), back) == 2; }, kBoardDeadline)) << program.Log();
    ASSERT_TRUE(DetectRequestArrives()) << "no detect request after the board came back\n" << program.Log();

    Press(kButtonFromRight, kQuitButtonY);
    const int status = WaitForExit(program.Pid(), kAtOnce);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.Log();
    if (status != -1)
        program.Ended();
}

// Unplugging is played on the CDC-ACM pair, whose board is a gadget.
INSTANTIATE_TEST_SUITE_P(Pairs, UnpluggedBoard, testing::Values(Scenario{"acm", 115200, Ending::QuitButton, "acm"}),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

namespace {

class UploadedBoard : public ProgramAndBoard {};

// avrdude as the user, writing `image` (a file the user can read) to the
// board on `port`, its output to `output`; its pid.
pid_t StartUpload(const User& user, const std::string& port, const std::string& image, const std::string& output)
{
    const pid_t pid = fork();
    if (pid == 0) {
        BecomeUser(user);
        const int said = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(said, STDOUT_FILENO);
        dup2(said, STDERR_FILENO);
        const std::string flash = "flash:w:" + image + ":i";
        const char* argv[] = {AVRDUDE, "-c", "arduino", "-p", "m328p", "-P", port.c_str(), "-b", "115200", "-D",
                              "-U", flash.c_str(), nullptr};
        execv(AVRDUDE, const_cast<char**>(argv));
        _exit(127);
    }
    return pid;
}

std::string ReadAll(const std::string& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Debian's avrdude, run by the same user, uploads over cdc_acm while the
// program is connected on the port, as to an Uno whose port stays: the
// program lets go before it writes again, the bootloader takes every byte it
// gets as avrdude's, avrdude reports success, and the program names avrdude
// and takes the board back.
TEST_P(UploadedBoard, AnUploadWhileConnectedSucceedsAndTheBoardIsTakenBack)
{
    board->Open();
    const UploadableBoard far(board->Descriptor());
    Program program(user, pair.program, GetParam().baud);
    ASSERT_GT(program.Pid(), 0);
    window = x11.WaitForWindow(program.Pid(), kTitle, kStartDeadline);
    ASSERT_NE(window, 0u) << "the dialog did not appear\n" << program.Log();
    Press(kButtonFromRight, kOpenButtonY);
    ASSERT_TRUE(WaitUntil([&] { return far.DetectRequestsAnswered() > 0; }, kBoardDeadline)) << program.Log();
    ASSERT_TRUE(WaitForStatus(kConnected, kBoardDeadline)) << "\"Connected\" did not show\n" << program.Log();

    char made[] = "/tmp/kernel-upload-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string folder = made, image = folder + "/sketch.hex", said = folder + "/avrdude.txt";
    std::vector<unsigned char> bytes(2048);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    WriteIntelHex(image, bytes);
    ASSERT_EQ(chown(folder.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(chown(image.c_str(), user.uid, user.gid), 0);

    const NodeEvents node(pair.program);
    ASSERT_TRUE(node.Watching());
    const pid_t avrdude = StartUpload(user, pair.program, image, said);
    ASSERT_GT(avrdude, 0);
    const int status = WaitForExit(avrdude, seconds(300));
    ASSERT_NE(status, -1) << "avrdude still running after 300 s\n" << ReadAll(said);
    const std::string told = ReadAll(said);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << told;
    EXPECT_NE(told.find("2048 bytes of flash verified"), std::string::npos) << told;
    EXPECT_EQ(far.Faults(), "") << "bytes the bootloader could not take as avrdude's";
    EXPECT_EQ(far.UploadsDone(), 1);
    EXPECT_TRUE(far.Flash() == bytes) << "the board's flash is not the image";

    const bool connected = WaitForStatus(kConnected, kBoardDeadline);
    const auto detected = Clock::now();
    EXPECT_TRUE(connected) << "\"Connected\" did not show after the upload\n" << program.Log();
    const std::string log = program.Log();
    const std::string aside = "Stepped aside from " + pair.program + ", in use by avrdude (pid " +
                              std::to_string(avrdude) + "); waiting until it is free\n";
    const auto stepped = log.find(aside);
    EXPECT_NE(stepped, std::string::npos) << log;
    EXPECT_NE(log.find("The board is back on " + pair.program + "\n", stepped), std::string::npos) << log;

    // The kernel's order on the port's node: avrdude's open, the program's
    // close with no write of the program's in between, avrdude's close, the
    // program's open.
    using Kind = NodeEvents::Kind;
    std::vector<Kind> opensAndCloses;
    std::vector<Clock::time_point> at;
    bool wroteWhileShared = false;
    for (const NodeEvents::Event& event : node.Events()) {
        if (event.kind == Kind::Write) {
            wroteWhileShared |= opensAndCloses.size() == 1;
            continue;
        }
        opensAndCloses.push_back(event.kind);
        at.push_back(event.at);
    }
    ASSERT_GE(opensAndCloses.size(), 4u);
    EXPECT_TRUE((std::vector<Kind>(opensAndCloses.begin(), opensAndCloses.begin() + 4) ==
                 std::vector<Kind>{Kind::Open, Kind::Close, Kind::Close, Kind::Open}));
    EXPECT_FALSE(wroteWhileShared) << "the program wrote to the port after avrdude opened it";
    const auto inSeconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
    std::cout << "[ figures  ] " << pair.name << ": avrdude's open to the program letting go: " << inSeconds(at[1] - at[0])
              << " s; avrdude's close to the program's open: " << inSeconds(at[3] - at[2])
              << " s; to \"Connected\": " << inSeconds(detected - at[2]) << " s" << std::endl;

    Press(kButtonFromRight, kQuitButtonY);
    const int ended = WaitForExit(program.Pid(), kAtOnce);
    EXPECT_TRUE(ended != -1 && WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << program.Log();
    if (ended != -1)
        program.Ended();
    fs::remove_all(folder);
}

// An Uno's port is a CDC-ACM one that stays during the upload.
INSTANTIATE_TEST_SUITE_P(Pairs, UploadedBoard, testing::Values(Scenario{"acm", 115200, Ending::QuitButton, "acm"}),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });
