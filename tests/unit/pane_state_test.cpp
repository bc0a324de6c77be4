// The kept panes: their file, the writer that replaces a file whole, and the
// keeper that gives each running program a place of its own.

#include "scratch_folder.h"
#include "output_capture.h"
#include "base/replace_file.h"
#include "sections/pane_file.h"
#include "sections/pane_keeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {


std::string Shown(const PaneTexts& texts)
{
    // Only carriage returns are escaped, as \r; newlines stay, so a failure shows the line ends
    // that matter.
    std::string shown = "remarks [" + texts.remarks + "] result [" + texts.result + "]";
    // The two characters put in place of a carriage return contain none, so searching on from at
    // finds the next one.
    for (std::size_t at = 0; (at = shown.find('\r', at)) != std::string::npos;)
        shown.replace(at, 1, "\\r");
    return shown;
}

// Texts with what a file of this kind could trip on: every kind of line
// end, characters beyond ASCII, the file's own words inside a text.
const PaneTexts kTexts[] = {
    {"", ""},
    {kRemarksAtStart, "[Key0012]\r\nmode: command\r\ncommand: sim/beacon\r\n\r\n"},
    {"a\nbcd", "typed\nline ends\rof every kind\r\n\r\r\n\n"},
    {"H\xc3\xb6he \xe2\x82\xac\n", "\tindented   \r\nend\nresult 5\nremarks 3\n"},
    {"\n", "\r"},
};

TEST(PaneStateFile, TextsComeBackByteForByte)
{
    for (const PaneTexts& texts : kTexts) {
        SCOPED_TRACE(Shown(texts));
        PaneTexts read;
        std::string failure;
        // Each text in kTexts must survive encoding and decoding unchanged.
        EXPECT_TRUE(DecodePanes(EncodePanes(texts), read, failure)) << failure;
        EXPECT_EQ(Shown(read), Shown(texts));
    }
}

TEST(PaneStateFile, EveryShortenedFileIsCutShort)
{
    for (const PaneTexts& texts : kTexts) {
        const std::string whole = EncodePanes(texts);
        // Every proper prefix, from empty to one byte short, must fail as cut short, so the format
        // has no shorter form that still decodes.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(whole.substr(0, length));
            PaneTexts read;
            std::string failure;
            EXPECT_FALSE(DecodePanes(whole.substr(0, length), read, failure));
            EXPECT_EQ(failure, "is cut short");
        }
    }
}

TEST(PaneStateFile, OtherBytesSayWhatIsWrong)
{
    using namespace std::string_literals;
    // The first bytes decide "not a pane file" and the heading decides the version. Lengths that
    // are not bare digits, are too large, or disagree with the text, along with sections out of
    // order and a missing or doubled end, give "has bad bytes".
    struct Case {
        std::string bytes;
        const char* failure;
    } const cases[] = {
        {"[Key0012]\r\nmode: command\r\n", "is not a pane file"},
        {"\x89PNG\r\n\x1a\n", "is not a pane file"},
        {"\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"s, "is not a pane file"}, // blocks a power cut left empty
        {"config-helper panes 2\nremarks 0\n\nresult 0\n\nend\n", "is of another version than 1"},
        {"config-helper panes 1\nremarks x\n\nresult 0\n\nend\n", "has bad bytes"},
        {"config-helper panes 1\nremarks -1\n\nresult 0\n\nend\n", "has bad bytes"},
        {"config-helper panes 1\nremarks \n\nresult 0\n\nend\n", "has bad bytes"},
        {"config-helper panes 1\nremarks 1 \na\nresult 0\n\nend\n", "has bad bytes"},
        {"config-helper panes 1\nremarks 99999999999999999999999\n\nresult 0\n\nend\n", "has bad bytes"},
        {"config-helper panes 1\nremarks 1\nab\nresult 0\n\nend\n", "has bad bytes"}, // longer than it says
        {"config-helper panes 1\nresult 0\n\nremarks 0\n\nend\n", "has bad bytes"},
        {"config-helper panes 1\nremarks 0\n\nresult 0\n\nfin\n", "has bad bytes"},
        {"config-helper panes 1\nremarks 0\n\nresult 0\n\nend\nend\n", "has bad bytes"},
        {"config-helper panes 1\nremarks 2\n\xc3\x28\nresult 0\n\nend\n", "is not UTF-8"},
        {"config-helper panes 1\nremarks 0\n\nresult 3\na\0b\nend\n"s, "is not UTF-8"},
        {"config-helper panes 1\nremarks 0\n\nresult 3\n\xed\xa0\x80\nend\n", "is not UTF-8"}, // a lone surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        PaneTexts read;
        std::string failure;
        EXPECT_FALSE(DecodePanes(c.bytes, read, failure));
        EXPECT_EQ(failure, c.failure);
    }
}

TEST(PaneStateFile, FilesUpToTheLimitAreReadLargerOnesAreNot)
{
    const Folder folder;
    const std::string path = folder.path + "/panes-1";
    PaneTexts texts;
    std::string failure;
    // With no file, the read reports kNone, which is kept apart from kUnreadable.
    EXPECT_EQ(ReadPaneFile(path, texts, failure), PaneFileRead::kNone);

    PaneTexts largest{"", ""};
    largest.result.assign(kMostPaneFileBytes - EncodePanes(largest).size() - 7, 'x'); // 7 more digits
    // The result is sized so the encoded file is exactly at the limit, and the ASSERT checks that
    // sizing.
    ASSERT_EQ(EncodePanes(largest).size(), kMostPaneFileBytes);
    Put(path, EncodePanes(largest));
    ASSERT_EQ(ReadPaneFile(path, texts, failure), PaneFileRead::kRead) << failure;
    EXPECT_EQ(texts.result.size(), largest.result.size());

    // The limit is shown in MiB, kMostPaneFileBytes shifted right by 20.
    const std::string tooLarge = "is larger than " + std::to_string(kMostPaneFileBytes >> 20) + " MiB";
    Put(path, EncodePanes(largest) + "x");
    EXPECT_EQ(ReadPaneFile(path, texts, failure), PaneFileRead::kUnreadable);
    EXPECT_EQ(failure, tooLarge);
    // Refused by its size before a byte is read.
    fs::resize_file(path, std::uintmax_t{1} << 40);
    EXPECT_EQ(ReadPaneFile(path, texts, failure), PaneFileRead::kUnreadable);
    EXPECT_EQ(failure, tooLarge);
    fs::remove(path);
    // A folder at the path is refused as not a plain file.
    fs::create_directory(path);
    EXPECT_EQ(ReadPaneFile(path, texts, failure), PaneFileRead::kUnreadable);
    EXPECT_EQ(failure, "is not a plain file");
}

TEST(ReplaceFile, MakesItsFolderAndLeavesTheFileAloneReadableByTheUser)
{
    const Folder folder;
    // Both folders on this path are missing, so ReplaceFile has to make them.
    const std::string path = folder.path + "/state/config-helper/panes-1";
    std::string failure;
    ASSERT_TRUE(ReplaceFile(path, "first", failure)) << failure;
    ASSERT_TRUE(ReplaceFile(path, "second", failure)) << failure;
    EXPECT_EQ(Contents(path), "second");
    // After two writes only the file itself is in its folder.
    EXPECT_EQ(Names(folder.path + "/state/config-helper"), std::set<std::string>{"panes-1"});
    // The file ends up as 0600 and the made folder as 0700.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder.path + "/state").permissions(), fs::perms::owner_all);
}

// A file written in place would show a reader its start, or nothing, while
// it is written.
TEST(ReplaceFile, AReaderSeesTheOldBytesOrTheNewNeverAPartOrNone)
{
    const Folder folder;
    const std::string path = folder.path + "/panes-1";
    // The versions differ in size as well as in letter, 256 KiB and one byte more, so a partial
    // file never matches either.
    const std::string versions[] = {std::string(256 << 10, 'a'), std::string((256 << 10) + 1, 'b')};
    std::string failure;
    ASSERT_TRUE(ReplaceFile(path, versions[0], failure)) << failure;
    std::atomic<bool> writing{true};
    std::size_t reads = 0, bad = 0;
    // Reads in a loop while the main thread writes; any read that is neither whole version counts
    // as bad.
    std::thread reader([&] {
        while (writing) {
            const std::string seen = Contents(path);
            ++reads;
            bad += seen != versions[0] && seen != versions[1];
        }
    });
    // Odd i writes versions[1] and even i writes versions[0], so each call changes the content.
    for (int i = 1; i <= 100; ++i)
        EXPECT_TRUE(ReplaceFile(path, versions[i % 2], failure)) << failure;
    writing = false;
    reader.join();
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(bad, 0u) << "of " << reads << " reads";
    EXPECT_EQ(Names(folder.path), std::set<std::string>{"panes-1"});
}

TEST(ReplaceFile, AWriteThatFailsLeavesTheOldFileAndNothingBeside)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> prepare;
        const char* failure; // how the failure starts
    } const cases[] = {
        // The disk fills up halfway (a limit on the size of files written).
        {"full disk",
         [](const std::string& path) {
             Put(path, "old");
             // Caps files this process writes at 4096 bytes, so the 8192 bytes below stop partway;
             // the hard limit stays unlimited so the saved limit can be restored.
             const rlimit small{4096, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &small);
         },
         "cannot write "},
        {"a folder in its place",
         [](const std::string& path) {
             fs::create_directory(path);
             Put(path + "/old", "old");
         },
         "cannot put "},
    };
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored, it makes
    // the write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Folder folder;
        const std::string path = folder.path + "/panes-1";
        c.prepare(path);
        const std::set<std::string> before = Names(folder.path);
        std::string failure;
        const bool replaced = ReplaceFile(path, std::string(8192, 'n'), failure);
        // Restored right after the call, so the checks and later cases write with the old limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(replaced);
        // rfind with position 0 is 0 only when the failure starts with the case's prefix.
        EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << failure;
        // The same names as before, so no temporary file is left beside the old one.
        EXPECT_EQ(Names(folder.path), before);
        EXPECT_EQ(Contents(fs::is_directory(path) ? path + "/old" : path), "old");
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

TEST(ReplaceFile, AFolderThatCannotBeMadeIsSaid)
{
    const Folder folder;
    // A plain file stands where the folder must go, so making it fails with "Not a directory".
    Put(folder.path + "/state", "a file where the folder goes");
    std::string failure;
    EXPECT_FALSE(ReplaceFile(folder.path + "/state/panes-1", "new", failure));
    EXPECT_EQ(failure, "cannot make " + folder.path + "/state: Not a directory");
}

const PaneTexts kSome = {"mine", "[Key0012]\r\nmode: command\r\n\r\n"};

TEST(PaneStateKeeper, FirstStartLeavesNoFileUntilAChangeAndNoneWhenBackAtStart)
{
    const Folder folder;
    {
        PaneKeeper keeper;
        // With no file, Start gives the panes at start and prints where they will be kept.
        const std::string log = CaptureOutput([&] { EXPECT_EQ(Shown(keeper.Start(folder.path)), Shown(PanesAtStart())); });
        EXPECT_EQ(keeper.File(), folder.path + "/panes-1");
        EXPECT_EQ(log, "The panes are kept in " + folder.path + "/panes-1\n");
        // Before any Keep, only the lock is in the folder.
        EXPECT_EQ(Names(folder.path), std::set<std::string>{"panes-1.lock"});
        keeper.Keep(kSome);
    }
    // Once the keeper has gone, the lock is gone and panes-1 holds kSome.
    EXPECT_EQ(Names(folder.path), std::set<std::string>{"panes-1"});
    {
        PaneKeeper keeper;
        const std::string log = CaptureOutput([&] { EXPECT_EQ(Shown(keeper.Start(folder.path)), Shown(kSome)); });
        EXPECT_EQ(log, "The panes are restored from " + folder.path + "/panes-1\n");
        // Handing back the starting panes leaves no file at all.
        keeper.Keep(PanesAtStart());
    }
    EXPECT_EQ(Names(folder.path), std::set<std::string>{});
}

TEST(PaneStateKeeper, TheLastTextsHandedOnAreKept)
{
    const Folder folder;
    {
        PaneKeeper keeper;
        keeper.Start(folder.path);
        // Keeps all five texts in a row; only the last, {"\n", "\r"}, must be in the file.
        for (const PaneTexts& texts : kTexts)
            keeper.Keep(texts);
    }
    PaneTexts read;
    std::string failure;
    ASSERT_EQ(ReadPaneFile(folder.path + "/panes-1", read, failure), PaneFileRead::kRead) << failure;
    // std::end(kTexts)[-1] is the last of kTexts.
    EXPECT_EQ(Shown(read), Shown(std::end(kTexts)[-1]));
}

TEST(PaneStateKeeper, ProgramsRunningAtOnceKeepTheirOwnAndLaterOnesTakeThemBack)
{
    const Folder folder;
    const PaneTexts first = {"first", "1"}, second = {"second", "2"};
    {
        // two starts while one holds place 1, so it gets panes-2. The Keeps come in reverse order,
        // so places do not follow the order of writing.
        PaneKeeper one, two;
        one.Start(folder.path);
        two.Start(folder.path);
        EXPECT_EQ(two.File(), folder.path + "/panes-2");
        two.Keep(second);
        one.Keep(first);
    }
    // Keepers started again in the same order get back panes-1 and then panes-2.
    PaneKeeper one, two;
    EXPECT_EQ(Shown(one.Start(folder.path)), Shown(first));
    EXPECT_EQ(Shown(two.Start(folder.path)), Shown(second));
}

// Another program that takes the first place and holds it until it is
// killed, as `kill -9` ends a program.
struct HoldingProgram {
    // -1 whenever there is no child to kill.
    pid_t pid = -1;
    explicit HoldingProgram(const std::string& folder)
    {
        // The pipe lets the parent wait until the child's keeper holds place 1.
        int taken[2];
        if (pipe(taken) != 0)
            return;
        pid = fork();
        // The child starts a keeper, writes one byte to the parent, then pauses, so the place
        // stays held until the child is killed.
        if (pid == 0) {
            PaneKeeper keeper;
            keeper.Start(folder);
            const char done = 1;
            [[maybe_unused]] const ssize_t said = write(taken[1], &done, 1);
            pause();
        }
        char done = 0;
        // If the fork failed or no byte came, Kill clears pid to -1, which the test's ASSERT_GT
        // then catches.
        if (pid < 0 || read(taken[0], &done, 1) != 1)
            Kill();
        close(taken[0]);
        close(taken[1]);
    }
    ~HoldingProgram() { Kill(); }
    void Kill()
    {
        // waitpid returns once the child is gone, so the kernel has dropped its lock before Kill
        // returns.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // Clearing pid makes a second Kill, such as the destructor's, do nothing.
        pid = -1;
    }
};

// The kernel lets go of a killed program's lock: its place is free again.
TEST(PaneStateKeeper, APlaceHeldByAKilledProgramIsFree)
{
    const Folder folder;
    HoldingProgram holding(folder.path);
    ASSERT_GT(holding.pid, 0);
    {
        PaneKeeper meanwhile;
        meanwhile.Start(folder.path);
        // Place 1 is still held by the child, so this keeper takes panes-2.
        EXPECT_EQ(meanwhile.File(), folder.path + "/panes-2");
    }
    holding.Kill();
    PaneKeeper later;
    later.Start(folder.path);
    // After the kill, a new keeper gets panes-1 back.
    EXPECT_EQ(later.File(), folder.path + "/panes-1");
}

TEST(PaneStateKeeper, AnUnreadableFileIsMovedAsideAndThePanesStartEmpty)
{
    struct Case {
        const char* why;
        std::function<void(const std::string& file)> make;
    } const cases[] = {
        {"is cut short", [](const std::string& file) { Put(file, EncodePanes(kSome).substr(0, 40)); }},
        {"is not UTF-8",
         [](const std::string& file) { Put(file, "config-helper panes 1\nremarks 1\n\xff\nresult 0\n\nend\n"); }},
        {"is not a pane file", [](const std::string& file) { Put(file, "[Key0012]\r\n"); }},
        {"is larger than 16 MiB",
         [](const std::string& file) {
             Put(file, EncodePanes(kSome));
             // At 2^40 bytes, one TiB, the file is too large by its size alone.
             fs::resize_file(file, std::uintmax_t{1} << 40);
         }},
        {"is not a plain file", [](const std::string& file) { fs::create_directory(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Folder folder;
        const std::string file = folder.path + "/panes-1";
        c.make(file);
        // Only plain files within the limit are read back, so the large and folder cases skip the
        // content check below.
        const bool small = fs::is_regular_file(file) && fs::file_size(file) <= kMostPaneFileBytes;
        const std::string bytes = small ? Contents(file) : "";
        PaneKeeper keeper;
        const std::string log = CaptureOutput([&] { EXPECT_EQ(Shown(keeper.Start(folder.path)), Shown(PanesAtStart())); });
        std::set<std::string> names = Names(folder.path);
        // Besides the lock, exactly one name must be left: the file moved aside.
        EXPECT_EQ(names.erase("panes-1.lock"), 1u);
        ASSERT_EQ(names.size(), 1u);
        const std::string aside = folder.path + "/" + *names.begin();
        EXPECT_EQ(names.begin()->rfind("panes-1.unreadable-", 0), 0u) << *names.begin();
        if (small) {
            EXPECT_EQ(Contents(aside), bytes);
        }
        EXPECT_EQ(log, "The panes start empty: " + file + " " + c.why + ", and is moved aside to " + aside + "\n");
    }
}

// An older copy left in place would come back at the next start as if it
// were the last panes: it goes aside, and the window hears why until the
// panes can be kept again.
TEST(PaneStateKeeper, PanesTooLargeToKeepSaySoUntilKeptAgainAndLeaveNoOlderCopyInPlace)
{
    const Folder folder;
    {
        PaneKeeper keeper;
        keeper.Start(folder.path);
        // Leaves kSome in panes-1, for the next keeper to move aside.
        keeper.Keep(kSome);
    }
    std::vector<std::string> told;
    std::mutex toldMutex;
    PaneKeeper keeper;
    // told is filled under toldMutex, because the test reads it while waiting below.
    keeper.Start(folder.path, [&](const std::string& failure) {
        const std::lock_guard<std::mutex> hold(toldMutex);
        told.push_back(failure);
    });
    std::string log = CaptureOutput([&] {
        // Two texts too large in a row bring one report, in the log and in told.
        keeper.Keep({"", std::string(kMostPaneFileBytes, 'x')});
        keeper.Keep({"", std::string(kMostPaneFileBytes + 1, 'y')});
        keeper.Finish();
    });
    std::set<std::string> names = Names(folder.path);
    ASSERT_EQ(names.size(), 1u);
    // The old panes-1 goes to a name starting panes-1.older-, so the next start does not bring
    // kSome back.
    EXPECT_EQ(names.begin()->rfind("panes-1.older-", 0), 0u) << *names.begin();
    const std::string aside = folder.path + "/" + *names.begin();
    EXPECT_EQ(log, "The panes could not be kept: they hold more than 16 MiB\nThe older panes in " + folder.path +
                       "/panes-1 are moved aside to " + aside + "\n");
    PaneTexts read;
    std::string failure;
    ASSERT_EQ(ReadPaneFile(aside, read, failure), PaneFileRead::kRead) << failure;
    EXPECT_EQ(Shown(read), Shown(kSome));
    EXPECT_EQ(told, std::vector<std::string>{"they hold more than 16 MiB"});

    PaneKeeper later;
    EXPECT_EQ(Shown(later.Start(folder.path, [&](const std::string& failure) {
                  const std::lock_guard<std::mutex> hold(toldMutex);
                  told.push_back(failure);
              })),
              Shown(PanesAtStart()));
    // Too large again, so told should gain a second report.
    later.Keep({"", std::string(kMostPaneFileBytes, 'x')});
    // The failure is heard before the panes that fit are handed on, or the
    // writer would only ever see those.
    for (int waited = 0; waited < 20000; waited += 10) {
        {
            // Waits up to 20 s, in 10 ms steps, for that second report.
            const std::lock_guard<std::mutex> hold(toldMutex);
            if (told.size() == 2)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // kSome fits, so keeping works again; this shows as the empty text that ends told.
    later.Keep(kSome);
    later.Finish();
    EXPECT_EQ(told, (std::vector<std::string>{"they hold more than 16 MiB", "they hold more than 16 MiB", ""}));
}

TEST(PaneStateKeeper, AFolderThatCannotBeMadeKeepsNothingAndSaysSo)
{
    const Folder folder;
    Put(folder.path + "/state", "a file where the folder goes");
    PaneKeeper keeper;
    // A folder that cannot be made still lets Start give the starting panes, and prints why.
    const std::string log = CaptureOutput([&] { EXPECT_EQ(Shown(keeper.Start(folder.path + "/state/config-helper")), Shown(PanesAtStart())); });
    EXPECT_EQ(log, "The panes are not kept: cannot make " + folder.path + "/state/config-helper: Not a directory\n");
    // An empty File marks a keeper that keeps nothing.
    EXPECT_EQ(keeper.File(), "");
    keeper.Keep(kSome);
    keeper.Finish();
    // Keep and Finish write nothing, so only the plain file state remains.
    EXPECT_EQ(Names(folder.path), std::set<std::string>{"state"});
}

} // namespace
