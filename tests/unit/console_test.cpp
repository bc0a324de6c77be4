// The bytes the debug console shows, with a stand-in for the terminal
// program that copies everything it is shown into a file.

#include "recording_terminal.h"
#include "console/debug_console.h"
#include "console/log.h"
#include "console/visible_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawnp so that the spawned helper programs inherit this process's environment.
extern char** environ;

namespace {

TEST(DebugConsole, ShowsLinesAndColoursPrintedWhileOpenOnly)
{
    // mkstemp replaces the XXXXXX and creates the file. Only the name is kept, for the recording
    // terminal to write into.
    char log[] = "/tmp/helper-console-XXXXXX";
    close(mkstemp(log));
    // No console is open yet, so neither this colour nor "before 1" may reach the log that the
    // expected text is compared with.
    SetConsoleColour(ConsoleColour::PortFailed); // no console: nothing at all
    LogLine("before %d\n", 1);

    // Every later OpenDebugConsole starts its terminal through this launcher.
    UseTerminal(RecordingTerminal(log));
    ASSERT_TRUE(OpenDebugConsole(nullptr));
    SetConsoleColour(ConsoleColour::DetectEcho);
    LogLine("{DET}\n");
    SetConsoleColour(ConsoleColour::AfterDetectEcho);
    LogLine("\nACK\n");
    // A line logged from another thread must reach the same console, in order.
    std::thread receiveThread([] { LogLine("Serial::ReadingThread(): %s\n", "Started"); });
    receiveThread.join();
    SetConsoleColour(ConsoleColour::Normal);
    // The Normal colour sequence is the last thing recorded; "after" is logged once the console is
    // closed and must not appear.
    CloseDebugConsole();
    LogLine("after\n");

    // The terminal turns each "\n" into a new line ("\r\n").
    EXPECT_EQ(ReadFile(log), "\x1b[0;96;40m{DET}\r\n\x1b[0;97;40m\r\nACK\r\n"
                             "Serial::ReadingThread(): Started\r\n\x1b[0;37;40m");
    unlink(log);
}

// Standard output and standard error go to files while it lives.
class StandardStreams {
public:
    // For stdout and then stderr: a temporary file is unlinked at once so it vanishes when closed,
    // the real stream is saved with dup, and dup2 points the stream at the file.
    StandardStreams()
    {
        for (int i = 0; i < 2; ++i) {
            char path[] = "/tmp/helper-stream-XXXXXX";
            files[i] = mkstemp(path);
            unlink(path);
            saved[i] = dup(kStreams[i]);
            dup2(files[i], kStreams[i]);
        }
    }
    // Puts back each saved stream before closing both the copy and the file, so later tests write
    // to the real outputs again.
    ~StandardStreams()
    {
        for (int i = 0; i < 2; ++i) {
            dup2(saved[i], kStreams[i]);
            close(saved[i]);
            close(files[i]);
        }
    }
    std::string Out() const { return Read(files[0]); }
    std::string Err() const { return Read(files[1]); }

private:
    // pread at offset 0 reads from the start whatever the writes did to the file position. It
    // takes at most 4096 bytes, and a failed or empty read gives "".
    static std::string Read(int file)
    {
        std::string text(4096, '\0');
        const ssize_t count = pread(file, text.data(), text.size(), 0);
        text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        return text;
    }
    // Index 0 is stdout and 1 is stderr, the same order files and saved use, which Out and Err
    // rely on.
    static constexpr int kStreams[2] = {STDOUT_FILENO, STDERR_FILENO};
    int files[2] = {-1, -1};
    int saved[2] = {-1, -1};
};

TEST(DebugConsole, WithoutAConsoleLinesGoNowhereUnlessStandardErrorIsAsked)
{
    {
        const StandardStreams streams;
        SetConsoleColour(ConsoleColour::PortOpened);
        LogLine("dropped %d\n", 1);
        EXPECT_EQ(streams.Out(), "");
        EXPECT_EQ(streams.Err(), "");
    }
    // Only the exact word "stderr" switches the output on. An empty string, "stdout", "1" and the
    // upper-case "STDERR" all leave both streams empty.
    for (const char* other : {"", "stdout", "1", "STDERR"}) {
        const StandardStreams streams;
        SendUnshownLinesAsAsked(other);
        LogLine("dropped\n");
        EXPECT_EQ(streams.Out() + streams.Err(), "") << other;
    }
    {
        const StandardStreams streams;
        SendUnshownLinesAsAsked("stderr");
        SetConsoleColour(ConsoleColour::PortOpened); // colours only ever go to a console
        LogLine("asked for %s\n", "this");
        // nullptr turns the stderr output off again, so the next line is dropped.
        SendUnshownLinesAsAsked(nullptr);
        LogLine("dropped again\n");
        EXPECT_EQ(streams.Out(), "");
        EXPECT_EQ(streams.Err(), "asked for this\n");
    }
}

TEST(DebugConsole, AReaderThatWentAwayLosesTheLinesOnly)
{
    // As in the program, a write to a pipe nobody reads fails instead of
    // raising SIGPIPE; the terminal of a console whose window went away
    // fails the same way (EIO).
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // With the read end closed and SIGPIPE ignored, every write to ends[1] fails with EPIPE;
    // logging 1000 lines must simply carry on.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    SendUnshownLinesTo(ends[1]);
    for (int i = 0; i < 1000; ++i)
        LogLine("nobody reads line %d of a long story\n", i);
    // -1 stops sending lines to a descriptor before it is closed.
    SendUnshownLinesTo(-1);
    close(ends[1]);

    std::atomic<bool> gone{false};
    // The launcher starts "true", which exits at once, acting as a terminal window that closes
    // straight away. The int and string arguments are not used, and a failed spawn returns -1.
    UseTerminal([](int, const std::string&) -> pid_t {
        const char* argv[] = {"true", nullptr};
        pid_t pid = -1;
        posix_spawnp(&pid, "true", nullptr, nullptr, const_cast<char* const*>(argv), environ);
        return pid;
    });
    ASSERT_TRUE(OpenDebugConsole([&gone] { gone = true; }));
    // Waits up to 500 × 10 ms = 5 s for the callback to report that the terminal ended.
    for (int i = 0; i < 500 && !gone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // These lines go to a console whose terminal is gone; the test passes only if logging them
    // does not stop the process.
    for (int i = 0; i < 1000; ++i)
        LogLine("nobody sees line %d of a long story\n", i);
    CloseDebugConsole();
    // Restores LaunchXterm and then the previous SIGPIPE handler for the tests that follow.
    UseTerminal(LaunchXterm);
    std::signal(SIGPIPE, previous);
    EXPECT_TRUE(gone);
}

// Each opening writes only to the file of the launcher set before it, so a closed console passes
// nothing on to the next one.
TEST(DebugConsole, EachOpeningStartsAFreshConsole)
{
    char first[] = "/tmp/helper-console-XXXXXX", second[] = "/tmp/helper-console-XXXXXX";
    close(mkstemp(first));
    close(mkstemp(second));
    UseTerminal(RecordingTerminal(first));
    ASSERT_TRUE(OpenDebugConsole(nullptr));
    LogLine("one\n");
    CloseDebugConsole();
    UseTerminal(RecordingTerminal(second));
    ASSERT_TRUE(OpenDebugConsole(nullptr));
    LogLine("two\n");
    CloseDebugConsole();
    EXPECT_EQ(ReadFile(first), "one\r\n");
    EXPECT_EQ(ReadFile(second), "two\r\n");
    unlink(first);
    unlink(second);
}

TEST(DebugConsole, TerminalThatEndsByItselfIsReported)
{
    std::atomic<bool> gone{false};
    // "sleep 0.2" ends on its own after about 200 ms, and the callback given to OpenDebugConsole
    // must then set gone within the 5 s wait.
    const auto launch = [](int, const std::string&) -> pid_t {
        const char* argv[] = {"sleep", "0.2", nullptr};
        pid_t pid = -1;
        posix_spawnp(&pid, "sleep", nullptr, nullptr, const_cast<char* const*>(argv), environ);
        return pid;
    };
    UseTerminal(launch);
    ASSERT_TRUE(OpenDebugConsole([&gone] { gone = true; }));
    for (int i = 0; i < 500 && !gone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gone);
    CloseDebugConsole();
}

// Runs `action` with LC_CTYPE set to `locale`, then restores the one before.
template <class Action>
void InLocale(const char* locale, Action action)
{
    // The name is copied because a later setlocale call may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    // If the locale is missing, the assertion returns from InLocale before the action runs; the
    // failed setlocale left the locale unchanged.
    ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
    action();
    std::setlocale(LC_CTYPE, saved.c_str());
}

// In the "C" locale every byte from 0x80 up is written as \xHH. In UTF-8, well-formed characters
// stay, while C1 controls, cut-off sequences, surrogates and bytes that are never UTF-8 are still
// escaped. A backslash followed by "x" becomes \x5C; other backslashes stay.
TEST(VisibleText, PrintableTextStaysControlsAndNonTextBecomeEscapes)
{
    struct Case {
        std::string bytes;
        const char* plain;  // in the "C" locale (ASCII)
        const char* utf8;   // in a UTF-8 locale
    } const cases[] = {
        {"1A3", "1A3", "1A3"},
        {"F01", "F01", "F01"},
        {"hello board ~!", "hello board ~!", "hello board ~!"},
        {"", "", ""},
        {"1\x1b" "c", "1\\x1Bc", "1\\x1Bc"},
        {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07", "\\x1B]0;owned\\x07"},
        {"a\r\nb\tc\x7f", "a\\x0D\\x0Ab\\x09c\\x7F", "a\\x0D\\x0Ab\\x09c\\x7F"},
        {std::string("x\0y", 3), "x\\x00y", "x\\x00y"},
        {"caf\xc3\xa9", "caf\\xC3\\xA9", "caf\xc3\xa9"},         // valid UTF-8
        {"\xe2\x82\xac" "5", "\\xE2\\x82\\xAC5", "\xe2\x82\xac" "5"},
        {"\xc2\x9b" "2J", "\\xC2\\x9B2J", "\\xC2\\x9B2J"},       // CSI as a C1 control
        {"\xff\xfe", "\\xFF\\xFE", "\\xFF\\xFE"},                // never UTF-8
        {"\xc3", "\\xC3", "\\xC3"},                              // cut off
        {"\xe2\x82" "A", "\\xE2\\x82A", "\\xE2\\x82A"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},  // a surrogate
        {"a\\b\\", "a\\b\\", "a\\b\\"},                          // backslashes stay
        {"\\x1B", "\\x5Cx1B", "\\x5Cx1B"},                          // unless they pose as an escape
    };
    InLocale("C", [&] {
        for (const Case& c : cases)
            EXPECT_EQ(VisibleText(c.bytes), c.plain) << c.plain;
    });
    InLocale("C.UTF-8", [&] {
        for (const Case& c : cases)
            EXPECT_EQ(VisibleText(c.bytes), c.utf8) << c.plain;
    });
}

// Each of the 256 byte values is tried, followed by "x". No output byte may be below 0x20 or equal
// to 0x7F; bytes from 0x80 up may stay in the output.
TEST(VisibleText, OutputHoldsNoControlByteForAnyByte)
{
    InLocale("C.UTF-8", [] {
        for (int byte = 0; byte < 256; ++byte) {
            const std::string shown = VisibleText(std::string(1, static_cast<char>(byte)) + "x");
            for (char c : shown)
                EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << byte;
        }
    });
}

// Each attribute gives a reset (0), a foreground and background 40. 7 gives 37, and 10 to 15 give
// 92, 96, 91, 95, 93 and 97, so the mapping is a table, not an offset.
TEST(ColourSequence, ConsoleAttributesBecomeTerminalColoursOnBlack)
{
    const std::pair<int, const char*> cases[] = {
        {7, "\x1b[0;37;40m"},  {10, "\x1b[0;92;40m"}, {11, "\x1b[0;96;40m"}, {12, "\x1b[0;91;40m"},
        {13, "\x1b[0;95;40m"}, {14, "\x1b[0;93;40m"}, {15, "\x1b[0;97;40m"},
    };
    for (const auto& [attribute, sequence] : cases)
        EXPECT_EQ(ColourSequence(attribute), sequence) << attribute;
}

} // namespace
