// The real program as a user starts and closes it.

#include "node_events.h"
#include "pluggable_board.h"
#include "pseudo_board.h"
#include "uploadable_board.h"
#include "x11_window.h"
#include "sections/pane_file.h"
#include "sections/plugin_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Waits up to `timeout` for the child to end; its wait status, or -1 if it is still running.
int WaitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// One connection to the display for the whole run: a display server whose
// last client goes away resets itself, and a test connecting just then
// would find no display.
X11Session& Display()
{
    static X11Session session;
    return session;
}
const bool displayHeld = (Display(), true);

// The program as a child process; killed if a test leaves it running, so
// no stray program outlives the test (and holds the test runner's output).
struct Child {
    pid_t pid = 0;
    ~Child()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The program started as from a desktop menu or a pipeline: its settings
// and kept panes in a folder of the test's own (with the board's port
// remembered), SIGPIPE at its default, standard output and standard error
// given by the test.
struct Started {
    Child program;
    std::string folder; // a folder already given is used as it is: the program starts again
    std::vector<std::string> arguments; // after the program's name
    ~Started()
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    std::string StateFolder() const { return folder + "/state"; }
};

void Start(Started& started, const std::string& port, int out, int err, const char* logSetting,
           const std::string& byIdFolder = "")
{
    char folder[] = "/tmp/helper-e2e-XXXXXX";
    if (started.folder.empty()) {
        ASSERT_NE(mkdtemp(folder), nullptr);
        started.folder = folder;
    }
    std::ofstream(started.folder + "/KorvaneConfigHelperExtIO.conf") << "SerialPort=" << port << "\nBaudRate=115200\n";

    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string variable = *v;
        if (variable.rfind("HOME=", 0) != 0 && variable.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            variable.rfind("XDG_STATE_HOME=", 0) != 0 && variable.rfind("CONFIG_HELPER_LOG=", 0) != 0)
            variables.push_back(variable);
    }
    variables.push_back("HOME=" + started.folder);
    variables.push_back("XDG_CONFIG_HOME=" + started.folder);
    variables.push_back("XDG_STATE_HOME=" + started.StateFolder());
    if (logSetting)
        variables.push_back(std::string("CONFIG_HELPER_LOG=") + logSetting);
    if (!byIdFolder.empty())
        variables.push_back("CONFIG_HELPER_BY_ID_FOLDER=" + byIdFolder);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv = {const_cast<char*>(HELPER_PROGRAM)};
    for (std::string& argument : started.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&started.program.pid, HELPER_PROGRAM, &actions, &attributes, argv.data(), envp.data()), 0);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

// Where the program writes its standard output or standard error: a pipe
// the test reads without waiting, with room for every line of a run.
struct Output {
    int readEnd = -1;
    int writeEnd = -1;
    Output()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        readEnd = ends[0];
        writeEnd = ends[1];
        fcntl(writeEnd, F_SETPIPE_SZ, 1 << 20);
    }
    ~Output()
    {
        CloseEnd(writeEnd);
        CloseEnd(readEnd);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    bool Made() const { return readEnd >= 0; }
    // Everything waiting in the pipe now.
    std::string Drain() const
    {
        std::string text;
        char buffer[4096];
        for (ssize_t count; (count = read(readEnd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(count));
        return text;
    }
    // The test keeps no write end once the program has its own: the
    // pipe's reader then sees the end of the program's output.
    void CloseWriteEnd() { CloseEnd(writeEnd); }
    void CloseReadEnd() { CloseEnd(readEnd); }

private:
    static void CloseEnd(int& end)
    {
        if (end >= 0)
            close(end);
        end = -1;
    }
};

constexpr const char* kDialogTitle = "Config helper 0.3.2 - extended IO edition";

unsigned long WaitForDialog(X11Session& x11, pid_t program)
{
    return x11.WaitForWindow(program, kDialogTitle, std::chrono::seconds(30));
}

// Asks the dialog to close, as its close box does; the program's wait
// status, or -1 if it was still running 30 s later (the test's Child then
// kills it).
int CloseAndWait(X11Session& x11, unsigned long window, Child& program)
{
    x11.RequestClose(window);
    const int status = WaitForExit(program.pid, std::chrono::seconds(30));
    if (status != -1)
        program.pid = 0;
    return status;
}

} // namespace

TEST(Program, ShowsTheDialogWithItsIconAndEndsWhenItsCloseBoxIsUsed)
{
    X11Session& x11 = Display();
    ASSERT_TRUE(x11.Connected()) << "no X display";

    Started started;
    Start(started, "Select port", STDOUT_FILENO, STDERR_FILENO, nullptr);
    Child& program = started.program;

    const unsigned long window = WaitForDialog(x11, program.pid);
    ASSERT_NE(window, 0u) << "the dialog did not appear";
    // From the build tree: the images the build renders, every size of them,
    // given to the window once it shows.
    std::vector<int> iconSizes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((iconSizes = x11.IconSizes(window)).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::sort(iconSizes.begin(), iconSizes.end());
    EXPECT_EQ(iconSizes, (std::vector<int>{HELPER_ICON_SIZES}));

    // How soon it ends is measured in scripts/bench.
    const int status = CloseAndWait(x11, window, program);
    ASSERT_NE(status, -1) << "the program was still running 30 s after the close request";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {

// Where the device bar's buttons are, from the dialog's top-right corner
// (the bar is the dialog's right-hand column; see docs/dialog.png).
constexpr int kButtonFromRight = 103;
constexpr int kOpenButtonY = 248;
constexpr int kCloseButtonY = 320;

// The board answers each detect request, as a real one does; true once it
// has answered `answers` of them within `timeout`.
bool AnswerDetectRequests(const PseudoBoard& board, int answers, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string seen;
    int answered = 0;
    while (answered < answers && std::chrono::steady_clock::now() < deadline) {
        seen += board.Receive(std::chrono::milliseconds(100));
        for (std::size_t at; (at = seen.find("{DET}")) != std::string::npos; ++answered) {
            seen.erase(0, at + 5);
            board.Send("{F01}");
        }
    }
    return answered >= answers;
}

// The program has let go of the port: the board's side hangs up.
bool WaitForPortClosed(const PseudoBoard& board, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        board.Drain();
        pollfd hangUp{board.Master(), 0, 0};
        if (poll(&hangUp, 1, 20) > 0 && (hangUp.revents & POLLHUP))
            return true;
    }
    return false;
}

// Opens the remembered port with a click on "Open", lets the board answer a
// few detect requests, closes the port with a click on "Close" and asks the
// dialog to close.
void OpenTalkAndClose(X11Session& x11, pid_t program, const PseudoBoard& board)
{
    const unsigned long window = WaitForDialog(x11, program);
    ASSERT_NE(window, 0u) << "the dialog did not appear";
    const int buttonX = x11.Width(window) - kButtonFromRight;
    x11.Click(window, buttonX, kOpenButtonY);
    ASSERT_TRUE(AnswerDetectRequests(board, 3, std::chrono::seconds(30)))
        << "no detect requests: did the click miss \"Open\"?";
    x11.Click(window, buttonX, kCloseButtonY);
    ASSERT_TRUE(WaitForPortClosed(board, std::chrono::seconds(30))) << "did the click miss \"Close\"?";
    ASSERT_EQ(waitpid(program, nullptr, WNOHANG), 0) << "the program ended";
    x11.RequestClose(window);
}

} // namespace

// Started from a desktop menu or a pipeline whose reader went away: with no
// console open nothing is written to standard output, and a closed one
// does not end the program.
TEST(Program, WritesNoLogLinesWithoutAConsoleAndSurvivesAClosedOutput)
{
    X11Session& x11 = Display();
    ASSERT_TRUE(x11.Connected()) << "no X display";
    PseudoBoard board;
    Output out, err;
    ASSERT_TRUE(out.Made() && err.Made());
    out.CloseReadEnd(); // nobody reads standard output
    Started started;
    Start(started, board.SlavePath(), out.writeEnd, err.writeEnd, nullptr);
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    OpenTalkAndClose(x11, started.program.pid, board);

    const int status = WaitForExit(started.program.pid, std::chrono::seconds(30));
    ASSERT_NE(status, -1) << "the program was still running 30 s after the close request";
    started.program.pid = 0;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string errors = err.Drain();
    for (const char* line : {"Serial::", "Port ", "{DET}", "Device detect response"})
        EXPECT_EQ(errors.find(line), std::string::npos) << errors;
}

// Log lines that no console shows: with standard output read by someone,
// none arrives there; they go to standard error only when
// CONFIG_HELPER_LOG=stderr asks for them.
TEST(Program, LogLinesGoNowhereWithoutAConsoleUnlessStandardErrorIsAsked)
{
    X11Session& x11 = Display();
    ASSERT_TRUE(x11.Connected()) << "no X display";
    for (const char* setting : {static_cast<const char*>(nullptr), "stderr"}) {
        SCOPED_TRACE(setting ? setting : "not set");
        PseudoBoard board;
        Output out, err;
        ASSERT_TRUE(out.Made() && err.Made());
        Started started;
        Start(started, board.SlavePath(), out.writeEnd, err.writeEnd, setting);
        out.CloseWriteEnd();
        err.CloseWriteEnd();
        OpenTalkAndClose(x11, started.program.pid, board);
        const int status = WaitForExit(started.program.pid, std::chrono::seconds(30));
        ASSERT_NE(status, -1);
        started.program.pid = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(out.Drain(), "");
        const std::string errors = err.Drain();
        for (const std::string& line :
             {"Port " + board.SlavePath() + " opened at 115200\n", std::string("{DET}\n"),
              std::string("Device detect response: {F01}\n"), "Port " + board.SlavePath() + " closed\n"})
            EXPECT_EQ(errors.find(line) != std::string::npos, setting != nullptr) << line << " in\n" << errors;
    }
}

// Unplugged and plugged in again while the program runs: it lets go of the
// port at once and takes the board back by itself, until Close.
TEST(Program, LetsGoOfAnUnpluggedBoardAndTakesItBackByItself)
{
    X11Session& x11 = Display();
    ASSERT_TRUE(x11.Connected()) << "no X display";
    PluggableBoard plug;
    plug.Plug();
    Output out, err;
    ASSERT_TRUE(out.Made() && err.Made());
    Started started;
    Start(started, plug.LinkPath(), out.writeEnd, err.writeEnd, "stderr", plug.Folder());
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    const pid_t program = started.program.pid;
    const unsigned long window = WaitForDialog(x11, program);
    ASSERT_NE(window, 0u) << "the dialog did not appear";
    const int buttonX = x11.Width(window) - kButtonFromRight;
    x11.Click(window, buttonX, kOpenButtonY);
    ASSERT_TRUE(AnswerDetectRequests(plug.Board(), 3, std::chrono::seconds(10)))
        << "no detect requests: did the click miss \"Open\"?";

    const dev_t device = DeviceNumber(plug.LinkPath());
    ASSERT_TRUE(HoldsDevice(device, program));
    plug.Unplug();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (HoldsDevice(device, program) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(HoldsDevice(device, program)) << "the unplugged port is still held";

    plug.Plug();
    EXPECT_TRUE(AnswerDetectRequests(plug.Board(), 3, std::chrono::seconds(20))) << "the board was not taken back";
    x11.Click(window, buttonX, kCloseButtonY);
    EXPECT_TRUE(WaitForPortClosed(plug.Board(), std::chrono::seconds(30))) << "did the click miss \"Close\"?";
    ASSERT_NE(CloseAndWait(x11, window, started.program), -1);
    const std::string errors = err.Drain();
    for (const std::string& line :
         {"The board was unplugged from " + plug.LinkPath() + "\n", "The board is back on " + plug.LinkPath() + "\n",
          "Port " + plug.LinkPath() + " closed\n"})
        EXPECT_NE(errors.find(line), std::string::npos) << line << " in\n" << errors;
}


namespace {

// Where "Add control section" is on the DiscrCtrls page, the page in front
// at start, from the dialog's top-left corner (see docs/page-0.png).
constexpr int kAddControlSectionX = 511;
constexpr int kAddControlSectionY = 362;

// The panes as the program keeps them under `stateFolder`, once `holds`
// says they are what the test waits for; false when they never were within
// `timeout`.
bool WaitForKeptPanes(const std::string& stateFolder, const std::function<bool(const PaneTexts&)>& holds,
                      PaneTexts& texts, std::chrono::milliseconds timeout)
{
    const std::string file = stateFolder + "/config-helper/panes-1";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string failure;
        if (ReadPaneFile(file, texts, failure) == PaneFileRead::kRead && holds(texts))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The program whose panes are kept, showing its dialog; its log lines go to
// `err`.
unsigned long StartShowingPanes(X11Session& x11, Started& started, int err)
{
    Start(started, "Select port", err, err, "stderr");
    return WaitForDialog(x11, started.program.pid);
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

// Debian's avrdude writes `image` to the board on `port` as an upload from a
// sketchbook does (no chip erase, the bootloader's rate); its pid, its
// output going to `output`.
pid_t StartUpload(const std::string& port, const std::string& image, int output)
{
    const std::string flash = "flash:w:" + image + ":i";
    const char* argv[] = {AVRDUDE, "-c", "arduino", "-p", "m328p", "-P", port.c_str(), "-b", "115200", "-D",
                          "-U", flash.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, AVRDUDE, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

// The sections of an evening's work are the user's only copy: a program
// killed outright loses none that were composed a moment before, and the
// next start shows them as they were, to the byte.
TEST(Program, SectionsComposedBeforeAKillAreBackAtTheNextStart)
{
    X11Session& x11 = Display();
    ASSERT_TRUE(x11.Connected()) << "no X display";
    Output err;
    ASSERT_TRUE(err.Made());
    Started first;
    unsigned long window = StartShowingPanes(x11, first, err.writeEnd);
    ASSERT_NE(window, 0u) << "the dialog did not appear";
    // Every click adds the remarks block and the same section.
    x11.Click(window, kAddControlSectionX, kAddControlSectionY);
    PaneTexts kept;
    ASSERT_TRUE(WaitForKeptPanes(first.StateFolder(), [](const PaneTexts& t) { return !t.result.empty(); }, kept,
                                 std::chrono::seconds(30)))
        << "nothing kept: did the click miss \"Add control section\"?";
    const std::string added = kept.result;
    ASSERT_NE(added.find("]\r\n"), std::string::npos) << added;
    x11.Click(window, kAddControlSectionX, kAddControlSectionY);
    x11.Click(window, kAddControlSectionX, kAddControlSectionY);
    ASSERT_TRUE(WaitForKeptPanes(first.StateFolder(), [&](const PaneTexts& t) { return t.result == added + added + added; },
                                 kept, std::chrono::seconds(30)))
        << kept.result;
    kill(first.program.pid, SIGKILL);
    waitpid(first.program.pid, nullptr, 0);
    first.program.pid = 0;

    Started again;
    again.folder = first.folder;
    window = StartShowingPanes(x11, again, err.writeEnd);
    ASSERT_NE(window, 0u) << "the dialog did not appear";
    // One more click adds to what the pane shows: the file then keeps four
    // only if the pane came back with exactly three.
    x11.Click(window, kAddControlSectionX, kAddControlSectionY);
    EXPECT_TRUE(WaitForKeptPanes(again.StateFolder(),
                                 [&](const PaneTexts& t) { return t.result == added + added + added + added; }, kept,
                                 std::chrono::seconds(30)))
        << kept.result;
    EXPECT_EQ(kept.remarks, kRemarksAtStart);
    const int status = CloseAndWait(x11, window, again.program);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string log = err.Drain();
    const std::string file = first.StateFolder() + "/config-helper/panes-1";
    EXPECT_NE(log.find("The panes are kept in " + file + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("The panes are restored from " + file + "\n"), std::string::npos) << log;
    first.folder.clear(); // the folder goes with the second start
}

TEST(Program, StartsAfreshFromKeptPanesThatCannotBeRead)
{
    X11Session& x11 = Display();
    ASSERT_TRUE(x11.Connected()) << "no X display";
    Output err;
    ASSERT_TRUE(err.Made());
    Started started;
    char folder[] = "/tmp/helper-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    started.folder = folder;
    const std::string file = started.StateFolder() + "/config-helper/panes-1";
    std::filesystem::create_directories(started.StateFolder() + "/config-helper");
    const std::string bad = "config-helper panes 1\nremarks 4\n\xff\xfe\x01\x02\nresult 0\n\nend\n";
    std::ofstream(file, std::ios::binary) << bad;

    const unsigned long window = StartShowingPanes(x11, started, err.writeEnd);
    ASSERT_NE(window, 0u) << "the dialog did not appear";
    x11.Click(window, kAddControlSectionX, kAddControlSectionY);
    PaneTexts kept;
    EXPECT_TRUE(WaitForKeptPanes(started.StateFolder(), [](const PaneTexts& t) { return !t.result.empty(); }, kept,
                                 std::chrono::seconds(30)))
        << "nothing kept: did the click miss \"Add control section\"?";
    // As at a first start: the remarks the pane starts with, and one section.
    EXPECT_EQ(kept.remarks, kRemarksAtStart);
    const std::string rule(std::string(kRemarksAtStart).size() + 3, '#');
    EXPECT_EQ(kept.result.rfind(rule + "\r\n# " + kRemarksAtStart + "\r\n" + rule + "\r\n[Key", 0), 0u) << kept.result;
    EXPECT_EQ(kept.result.find("[Key"), kept.result.rfind("[Key")) << kept.result;
    const int status = CloseAndWait(x11, window, started.program);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string log = err.Drain();
    const std::string said = "The panes start empty: " + file + " is not UTF-8, and is moved aside to ";
    const std::size_t at = log.find(said);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string aside = log.substr(at + said.size(), log.find('\n', at) - at - said.size());
    std::ifstream asideFile(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(asideFile), {}), bad) << aside;
}

// An upload while the program is connected, on a board whose port stays
// during it (Uno, Mega): Debian's avrdude opens the port, the program lets go
// of it before writing again and names avrdude, the bootloader takes every
// byte it gets as avrdude's, the upload succeeds on the first try, and the
// program takes the board back and detects it.
TEST(Program, StepsAsideForAnUploadAndTakesTheBoardBackAfterIt)
{
    X11Session& x11 = Display();
    ASSERT_TRUE(x11.Connected()) << "no X display";
    PseudoBoard board;
    const UploadableBoard far(board.Master());
    Output out, err;
    ASSERT_TRUE(out.Made() && err.Made());
    Started started;
    Start(started, board.SlavePath(), out.writeEnd, err.writeEnd, "stderr");
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    const pid_t program = started.program.pid;
    const unsigned long window = WaitForDialog(x11, program);
    ASSERT_NE(window, 0u) << "the dialog did not appear";
    const int buttonX = x11.Width(window) - kButtonFromRight;
    x11.Click(window, buttonX, kOpenButtonY);
    std::string log;
    const auto waitFor = [&](const std::function<bool()>& done, std::chrono::seconds timeout) {
        const auto deadline = Clock::now() + timeout;
        for (; !done() && Clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
            log += err.Drain();
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return far.DetectRequestsAnswered() >= 3; }, std::chrono::seconds(30)))
        << "no detect requests: did the click miss \"Open\"?";

    const NodeEvents node(board.SlavePath());
    ASSERT_TRUE(node.Watching());
    std::vector<unsigned char> image(2048);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 7 + i / 256);
    const std::string hex = started.folder + "/sketch.hex", said = started.folder + "/avrdude.txt";
    WriteIntelHex(hex, image);
    const int output = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Child upload;
    upload.pid = StartUpload(board.SlavePath(), hex, output);
    close(output);
    ASSERT_GT(upload.pid, 0);
    const std::string uploader = std::to_string(upload.pid);
    int status = -1;
    bool ended = false;
    ASSERT_TRUE(waitFor([&] { return ended = ended || waitpid(upload.pid, &status, WNOHANG) == upload.pid; },
                        std::chrono::seconds(120)))
        << "avrdude still running after 120 s";
    upload.pid = 0;
    std::ifstream saidFile(said);
    const std::string avrdude((std::istreambuf_iterator<char>(saidFile)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << avrdude;
    EXPECT_NE(avrdude.find("2048 bytes of flash verified"), std::string::npos) << avrdude;
    EXPECT_EQ(far.Faults(), "") << "bytes the bootloader could not take as avrdude's";
    EXPECT_EQ(far.UploadsDone(), 1);
    EXPECT_TRUE(far.Flash() == image) << "the board's flash is not the image";

    // Taken back: detect requests reach the board again, and it answers.
    const std::string back = "The board is back on " + board.SlavePath() + "\n";
    const auto connected = [&] {
        const auto at = log.find(back);
        return at != std::string::npos && log.find("Device detect response: {F01}\n", at) != std::string::npos;
    };
    EXPECT_TRUE(waitFor(connected, std::chrono::seconds(30))) << log;
    const auto detected = Clock::now();
    const std::string aside = "Stepped aside from " + board.SlavePath() + ", in use by avrdude (pid " + uploader +
                              "); waiting until it is free\n";
    EXPECT_NE(log.find(aside), std::string::npos) << log;

    // On the port's node: avrdude's open, then the program's close with no
    // write of the program's between them, avrdude's close, the program's
    // open.
    using Kind = NodeEvents::Kind;
    const std::vector<NodeEvents::Event> events = node.Events();
    std::vector<Kind> opensAndCloses;
    std::vector<Clock::time_point> at;
    bool wroteWhileShared = false;
    for (const auto& event : events) {
        if (event.kind != Kind::Write) {
            opensAndCloses.push_back(event.kind);
            at.push_back(event.at);
        } else {
            wroteWhileShared |= opensAndCloses.size() == 1;
        }
    }
    ASSERT_GE(opensAndCloses.size(), 4u);
    EXPECT_EQ(opensAndCloses[0], Kind::Open);
    EXPECT_EQ(opensAndCloses[1], Kind::Close);
    EXPECT_EQ(opensAndCloses[2], Kind::Close);
    EXPECT_EQ(opensAndCloses[3], Kind::Open);
    EXPECT_FALSE(wroteWhileShared) << "the program wrote to the port after avrdude opened it";
    std::cout << "[ figures  ] pseudo-terminal: avrdude's open to the program letting go: " << Seconds(at[1] - at[0])
              << " s; avrdude's close to the program's open: " << Seconds(at[3] - at[2])
              << " s; to the board detected: " << Seconds(detected - at[2]) << " s" << std::endl;

    EXPECT_NE(CloseAndWait(x11, window, started.program), -1);
}

namespace {

// What the program prints and its exit status, run without a display.
struct Finished {
    int status = -1;
    std::string out, err;
};

Finished RunWithoutDisplay(std::vector<std::string> arguments)
{
    Finished run;
    Output out, err;
    if (!out.Made() || !err.Made())
        return run;
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v)
        if (std::string(*v).rfind("DISPLAY=", 0) != 0 && std::string(*v).rfind("WAYLAND_DISPLAY=", 0) != 0)
            variables.push_back(*v);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(HELPER_PROGRAM)};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.writeEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.writeEnd, STDERR_FILENO);
    Child program;
    const int spawned = posix_spawn(&program.pid, HELPER_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    run.status = WaitForExit(program.pid, std::chrono::seconds(30));
    if (run.status != -1)
        program.pid = 0;
    run.out = out.Drain();
    run.err = err.Drain();
    return run;
}

} // namespace

TEST(Program, HelpAndVersionNeedNoDisplayAndAnUnknownOptionIsAMistake)
{
    const Finished help = RunWithoutDisplay({"--help"});
    ASSERT_TRUE(WIFEXITED(help.status)) << help.err;
    EXPECT_EQ(WEXITSTATUS(help.status), 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: config-helper [OPTION]... [FILE]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("FILE is the plugin's INI file"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const Finished version = RunWithoutDisplay({"--version"});
    ASSERT_TRUE(WIFEXITED(version.status)) << version.err;
    EXPECT_EQ(WEXITSTATUS(version.status), 0);
    EXPECT_EQ(version.out, "config-helper 0.3.2\n");

    for (const std::vector<std::string>& mistake :
         {std::vector<std::string>{"--frobnicate"}, std::vector<std::string>{"a.ini", "b.ini"}}) {
        SCOPED_TRACE(mistake.front());
        const Finished run = RunWithoutDisplay(mistake);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Try 'config-helper --help' for more information.\n"), std::string::npos) << run.err;
    }
    EXPECT_NE(RunWithoutDisplay({"--frobnicate"}).err.find("unknown option '--frobnicate'"), std::string::npos);
}

namespace {

// Where "Write to INI file" sits in the dialog, and "Write" in its
// confirmation, on the tests' display.
constexpr int kWriteIniX = 271;
constexpr int kWriteIniY = 593;
constexpr int kConfirmWriteX = 471;
constexpr int kConfirmWriteY = 223;

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The program writes a file of a few megabytes and is killed at moments
// spread over the write; the file is then what it was or what it was to
// become, whole, and so is the copy of the old one beside it.
TEST(Program, WriteToIniFileKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole)
{
    X11Session& x11 = Display();
    ASSERT_TRUE(x11.Connected()) << "no X display";
    Output err;
    ASSERT_TRUE(err.Made());
    std::string old = "# the cockpit\r\n\r\n";
    for (int key = 0; key < 40000; ++key)
        old += "[Key" + std::to_string(1000 + key) + "]\r\nmode: command\r\ncommand: sim/some/long/command/name\r\n\r\n";
    const PaneTexts panes{"", "[Key0163]\r\nmode: command\r\ncommand: sim/lights/landing_lights_toggle\r\n\r\n"};
    const std::string merged = PluginFile::FromBytes("plugin.ini", old).Merged(ReadPane(panes.result));
    ASSERT_NE(merged, old);

    bool sawNew = false;
    // Killed 0, 2, 4, ... ms after "Write"; the last run waits for the new file.
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        Started started;
        char folder[] = "/tmp/helper-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        started.folder = folder;
        const std::string file = started.folder + "/plugin.ini";
        std::ofstream(file, std::ios::binary) << old;
        std::filesystem::create_directories(started.StateFolder() + "/config-helper");
        std::ofstream(started.StateFolder() + "/config-helper/panes-1", std::ios::binary) << EncodePanes(panes);
        started.arguments = {file};
        Start(started, "Select port", err.writeEnd, err.writeEnd, "stderr");
        const unsigned long window = WaitForDialog(x11, started.program.pid);
        ASSERT_NE(window, 0u) << "the dialog did not appear";
        x11.Click(window, kWriteIniX, kWriteIniY);
        const unsigned long confirmation =
            x11.WaitForWindow(started.program.pid, "Write to INI file", std::chrono::seconds(30));
        ASSERT_NE(confirmation, 0u) << "no confirmation: did the click miss \"Write to INI file\"?";
        x11.Click(confirmation, kConfirmWriteX, kConfirmWriteY);
        const bool last = run == 7;
        if (last) {
            for (int waited = 0; waited < 30000 && Contents(file) != merged; waited += 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * run)); // where the kill lands, not a wait
        }
        kill(started.program.pid, SIGKILL);
        waitpid(started.program.pid, nullptr, 0);
        started.program.pid = 0;

        const std::string now = Contents(file);
        EXPECT_TRUE(now == old || now == merged) << "a file of " << now.size() << " bytes, neither old nor new";
        sawNew |= now == merged;
        if (std::filesystem::exists(file + ".bak")) {
            const std::string bak = Contents(file + ".bak");
            EXPECT_TRUE(bak == old) << "a copy of " << bak.size() << " bytes, not the old file";
        }
        if (now == merged) {
            EXPECT_EQ(Contents(file + ".bak"), old);
        }
    }
    EXPECT_TRUE(sawNew) << "the program never wrote the file";
}
