// Who holds a busy port: the process that locked it, whichever user runs
// it, before one of ours that merely keeps it open.

#include "holding_program.h"
#include "link/port_holder.h"
#include "pseudo_board.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A real character device that every test can stat stands for the port.
constexpr const char* kPort = "/dev/null";

// A /proc of the test's own: the locks file and, for each process, its name
// and, for a process of ours, its descriptors. Another user's descriptors
// cannot be read, so such a process has none here.
class FakeProc {
public:
    FakeProc()
    {
        char name[] = "/tmp/helper-proc-XXXXXX";
        root = mkdtemp(name);
    }
    ~FakeProc() { fs::remove_all(root); }
    FakeProc(const FakeProc&) = delete;
    FakeProc& operator=(const FakeProc&) = delete;

    void Locks(const std::string& lines) const { std::ofstream(root / "locks") << lines; }
    void Process(const std::string& pid, const std::string& name, bool holdsThePort) const
    {
        fs::create_directories(root / pid);
        std::ofstream(root / pid / "comm") << name << "\n";
        if (!holdsThePort)
            return;
        fs::create_directories(root / pid / "fd");
        fs::create_symlink(kPort, root / pid / "fd" / "3");
    }
    std::string Root() const { return root.string(); }

private:
    fs::path root;
};

// A file as /proc/locks names it: the numbers of its filesystem in hex, its
// inode in decimal ("00:1b:3").
std::string FileId(dev_t filesystem, ino_t inode)
{
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(filesystem), minor(filesystem),
                  static_cast<unsigned long long>(inode));
    return id;
}

std::string FileId(const char* path)
{
    struct stat node{};
    stat(path, &node);
    return FileId(node.st_dev, node.st_ino);
}

// A line of /proc/locks as the kernel writes it, for a lock of this `kind`
// (FLOCK, POSIX, OFDLCK): "1: FLOCK  ADVISORY  WRITE 9332 00:1b:3 0 EOF".
std::string LockLine(const char* kind, const std::string& pid, const std::string& file = FileId(kPort))
{
    char line[200];
    std::snprintf(line, sizeof line, "1: %-6s ADVISORY  WRITE %s %s 0 EOF\n", kind, pid.c_str(), file.c_str());
    return line;
}

const std::string kModemManagerAdvice = "To keep ModemManager away: a udev rule with ENV{ID_MM_DEVICE_IGNORE}=\"1\" "
                                        "for the board, or stop the ModemManager service";
const std::string kBrlttyAdvice =
    "To keep brltty away: remove the brltty package, or its udev rule for CH340/CP210x adapters";

TEST(PortHolder, LockerComesFirstThenAProcessOfOursThatHoldsThePort)
{
    struct Process {
        std::string pid;
        const char* name;
        bool holdsThePort;
    };
    struct Case {
        const char* what;
        std::string locks;
        std::vector<Process> processes;
        std::string holder;
    };
    struct stat port{};
    ASSERT_EQ(stat(kPort, &port), 0);
    const std::string portId = FileId(port.st_dev, port.st_ino);
    const std::string self = std::to_string(getpid());
    const Case cases[] = {
        {"a locker of another user", LockLine("FLOCK", "812"), {{"812", "minicom", false}}, "minicom (pid 812)"},
        {"the locker, not the process that merely keeps the port open",
         LockLine("POSIX", "300"),
         {{"100", "cat", true}, {"300", "picocom", true}},
         "picocom (pid 300)"},
        {"locks on another device, and on the same inode of another filesystem",
         LockLine("FLOCK", "300", FileId("/dev/zero")) +
             LockLine("FLOCK", "301", FileId(makedev(major(port.st_dev), minor(port.st_dev) + 1), port.st_ino)),
         {{"100", "cat", true}, {"300", "picocom", false}, {"301", "screen", false}},
         "cat (pid 100)"},
        {"no lock, no process of ours", "", {{"300", "picocom", false}}, ""},
        {"lines that name no locker of the port",
         "garbage\n\n1: FLOCK  ADVISORY  WRITE\n" + LockLine("FLOCK", "self") + LockLine("FLOCK", "0") +
             LockLine("OFDLCK", "-1") + "1: -> FLOCK  ADVISORY  WRITE 400 " + portId + " 0 EOF\n" +
             LockLine("FLOCK", "401", portId.substr(0, portId.rfind(':'))) +
             LockLine("FLOCK", "402", "zz" + portId.substr(portId.find(':'))) +
             LockLine("FLOCK", "403", portId + "x") + LockLine("FLOCK", "600"), // 600 has ended
         {{"100", "cat", true},
          {"self", "config-helper", false}, // as /proc/self is
          {"400", "waiter", false},
          {"401", "a", false},
          {"402", "b", false},
          {"403", "c", false}},
         "cat (pid 100)"},
        {"this process's own lock", LockLine("FLOCK", self), {{self, "config-helper", true}}, ""},
        {"ModemManager", LockLine("FLOCK", "812"), {{"812", "ModemManager", false}},
         "ModemManager (pid 812)\n" + kModemManagerAdvice},
        {"brltty", LockLine("FLOCK", "700"), {{"700", "brltty", false}}, "brltty (pid 700)\n" + kBrlttyAdvice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeProc proc;
        proc.Locks(c.locks);
        for (const Process& process : c.processes)
            proc.Process(process.pid, process.name, process.holdsThePort);
        EXPECT_EQ(HolderOf(kPort, proc.Root()), c.holder);
    }
}

TEST(PortHolder, NamesTheProgramThatHoldsThePort)
{
    PseudoBoard board;
    EXPECT_EQ(HolderOf(board.SlavePath()), "");
    EXPECT_EQ(InUseText(""), "in use by another program");
    const HoldingProgram uploader(board.SlavePath());
    ASSERT_TRUE(uploader.Holds());
    const std::string holder = "port-holder (pid " + std::to_string(uploader.Pid()) + ")";
    EXPECT_EQ(HolderOf(board.SlavePath()), holder);
    EXPECT_EQ(InUseText(holder), "in use by " + holder);
}

TEST(PortHolder, NamesTheLockerBeforeAProgramThatMerelyKeepsThePortOpen)
{
    PseudoBoard board;
    const HoldingProgram terminal(board.SlavePath(), HoldingProgram::Hold::OpenOnly);
    HoldingProgram uploader(board.SlavePath());
    ASSERT_TRUE(terminal.Holds());
    ASSERT_TRUE(uploader.Holds());
    EXPECT_EQ(HolderOf(board.SlavePath()), "port-holder (pid " + std::to_string(uploader.Pid()) + ")");
    uploader.Release();
    EXPECT_EQ(HolderOf(board.SlavePath()), "port-holder (pid " + std::to_string(terminal.Pid()) + ")");
}

// Standard output of a program run to its end.
std::string OutputOf(std::vector<std::string> arguments)
{
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string text;
    char block[256];
    for (ssize_t count; started && (count = read(output[0], block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(count));
    close(output[0]);
    if (started)
        waitpid(pid, nullptr, 0);
    return text;
}

TEST(PortHolder, AnOrdinaryUserLearnsWhichOfRootsProgramsLockedThePort)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start the locker and the user who meets it";
    PseudoBoard board;
    // Open to every user, as a board's port is to the dialout group: the
    // open then fails on the lock, not on the file's mode.
    ASSERT_EQ(chmod(board.SlavePath().c_str(), 0666), 0);
    const HoldingProgram daemon(board.SlavePath());
    ASSERT_TRUE(daemon.Holds());
    EXPECT_EQ(OutputOf({OPEN_AS_USER, "nobody", board.SlavePath()}),
              "Could not open " + board.SlavePath() + ": in use by port-holder (pid " + std::to_string(daemon.Pid()) +
                  ")\n");
}

} // namespace
