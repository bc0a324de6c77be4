// The plugin's INI file: reading it as its users write it, what it holds,
// what is wrong in it, merging the result pane into it and writing it.

#include "sections/plugin_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Line breaks and bytes beyond ASCII made visible, so a failure shows both
// texts.
std::string Escaped(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        } else
            shown += c;
    }
    return shown;
}

// Each section as name, header line and its whole block: "[Key0001]@3{...}".
std::string Layout(const PluginFile& file)
{
    std::string shown;
    for (const SectionPlace& s : file.Sections()) {
        const std::string block = file.Bytes().substr(s.blockBegin, s.end - s.blockBegin);
        shown += "[" + Escaped(s.name) + "]@" + std::to_string(s.line) + "{" + Escaped(block) + "}";
    }
    return shown;
}

// Lines joined with LF, so a case shows its line numbers at a glance.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text.append(line).append("\n");
    return text;
}

PluginFile File(std::string bytes) { return PluginFile::FromBytes("/home/u/X-Plane/plugin.ini", std::move(bytes)); }

TEST(PluginFileReading, SectionsAndTheirBlocksInFilesAsUsersWriteThem)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string bytes;
        std::string layout;
        const char* lineBreak;
    } const cases[] = {
        {"CR LF", "[Key0001]\r\nmode: command\r\n\r\n[Key0002]\r\nmode: command\r\n",
         "[Key0001]@1{[Key0001]\\r\\nmode: command\\r\\n\\r\\n}[Key0002]@4{[Key0002]\\r\\nmode: command\\r\\n}", "\r\n"},
        {"LF", "[Key0001]\nmode: command\n\n[Key0002]\nmode: command\n",
         "[Key0001]@1{[Key0001]\\nmode: command\\n\\n}[Key0002]@4{[Key0002]\\nmode: command\\n}", "\n"},
        {"mixed", "[Key0001]\nmode: command\r\n[Key0002]\n",
         "[Key0001]@1{[Key0001]\\nmode: command\\r\\n}[Key0002]@3{[Key0002]\\n}", "\r\n"},
        {"a byte-order mark, kept before the first block", "\xEF\xBB\xBF[Key0001]\nmode: command\n",
         "[Key0001]@1{[Key0001]\\nmode: command\\n}", "\n"},
        {"a byte-order mark before remarks", "\xEF\xBB\xBF# r\n[Key0001]\n", "[Key0001]@2{# r\\n[Key0001]\\n}", "\n"},
        {"Latin-1 bytes", "[IND H\xF6he]\r\ndataref: gr\xFC\x6E\r\n", "[IND H\\xF6he]@1{[IND H\\xF6he]\\r\\ndataref: gr\\xFCn\\r\\n}",
         "\r\n"},
        {"no final line break", "[Key0001]\r\nmode: command", "[Key0001]@1{[Key0001]\\r\\nmode: command}", "\r\n"},
        {"a header alone without a line break", "[Key0001]", "[Key0001]@1{[Key0001]}", "\r\n"},
        {"an empty file", "", "", "\r\n"},
        {"a byte-order mark alone", "\xEF\xBB\xBF", "", "\r\n"},
        {"comments only", "# one\n; two\n#\n", "", "\n"},
        {"names with spaces", "[IND air speed]\n[Axis  throttle ] \t\r\n",
         "[IND air speed]@1{[IND air speed]\\n}[Axis  throttle ]@2{[Axis  throttle ] \\x09\\r\\n}", "\r\n"},
        {"lines that look like headers but are not",
         " [Key0001]\n[Key0002] x\n[Key0003\nKey0004]\n[\n\t[Key0005]\n", "", "\n"},
        {"an empty name", "[]\n", "[]@1{[]\\n}", "\n"},
        {"remarks directly above go with the header, those apart from it do not",
         "# apart\n\n####\n# r\n####\n[Key0001]\nmode: command\n\n",
         "[Key0001]@6{####\\n# r\\n####\\n[Key0001]\\nmode: command\\n\\n}", "\n"},
        {"a blank line of spaces parts remarks from a header", "# apart\n  \n[Key0001]\n", "[Key0001]@3{[Key0001]\\n}", "\n"},
        {"comments at a section's end directly above the next header are the next one's remarks",
         "[Key0001]\nmode: command\n; for two\n[Key0002]\n# after\n\n# the end\n",
         "[Key0001]@1{[Key0001]\\nmode: command\\n}[Key0002]@4{; for two\\n[Key0002]\\n# after\\n\\n# the end\\n}", "\n"},
        {"lines without a colon and lines in front of the first block", "stray\n[Key0001]\nno colon\n",
         "[Key0001]@2{[Key0001]\\nno colon\\n}", "\n"},
        {"a NUL and a lone CR inside lines", "[Key\0\x30\x30\x31]\nmode:\rcommand\n"s,
         "[Key\\x00001]@1{[Key\\x00001]\\nmode:\\rcommand\\n}", "\n"},
        {"a CR before CR LF", "[Key0001]\r\r\n", "[Key0001]@1{[Key0001]\\r\\r\\n}", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PluginFile file = File(c.bytes);
        EXPECT_EQ(file.Bytes(), c.bytes);
        EXPECT_EQ(Layout(file), c.layout);
        EXPECT_EQ(Escaped(file.LineBreak()), Escaped(c.lineBreak));
    }
}

TEST(PluginFileReading, KindsByTheWordInFrontAndValuesByTheirKey)
{
    const PluginFile file = File(Lines({"[Key0163]", "mode: command", "command: sim/lights/landing_lights_toggle",
                                        "[IND speed]", " devadr : 2", "pos:\t 3", "pos: 9", "len: 5 ", "just text",
                                        "# devadr: 7", "[Inp23]", "[Axis throttle]", "[Keyboard]", "[INDx]",
                                        "[Axisy]", "[Other]"}));
    std::vector<SectionKind> kinds;
    for (const SectionPlace& s : file.Sections())
        kinds.push_back(s.kind);
    EXPECT_EQ(kinds, (std::vector<SectionKind>{SectionKind::Key, SectionKind::Ind, SectionKind::Inp, SectionKind::Axis,
                                               SectionKind::Key, SectionKind::Other, SectionKind::Other,
                                               SectionKind::Other}));
    const SectionPlace* speed = file.Find("IND speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->lines, (std::vector<std::string>{" devadr : 2", "pos:\t 3", "pos: 9", "len: 5 "}));
    EXPECT_EQ(speed->Value("devadr"), "2");
    EXPECT_EQ(speed->Value("pos"), "3"); // the first of the key
    EXPECT_EQ(speed->Value("len"), "5 ");
    EXPECT_EQ(speed->Value("dataref"), "");
    EXPECT_EQ(speed->line, 4);
    EXPECT_EQ(file.Find("IND Speed"), nullptr);
}

TEST(PluginFileReading, SummaryCountsTheKindsTheFileHolds)
{
    struct Case {
        std::string bytes;
        const char* summary;
    } const cases[] = {
        {"", "plugin.ini: no sections"},
        {"# only remarks\n", "plugin.ini: no sections"},
        {"[Key1]\n[Key2]\n[IND a]\n[Inp1]\n[Axis a]\n[Axis b]\n", "plugin.ini: 2 Key, 1 IND, 1 Inp, 2 Axis"},
        {"[Axis a]\n[Key1]\n", "plugin.ini: 1 Key, 1 Axis"},
        {"[Key1]\n[General]\n[Misc]\n", "plugin.ini: 1 Key, 2 other"},
        {"[General]\n", "plugin.ini: 1 other section"},
        {"[General]\n[Misc]\n", "plugin.ini: 2 other sections"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(File(c.bytes).Summary(), c.summary) << Escaped(c.bytes);
    std::string many;
    for (int i = 0; i < 31; ++i)
        many += "[Key" + std::to_string(i) + "]\n";
    for (const char* more : {"[IND a]", "[IND b]", "[IND c]", "[IND d]", "[IND e]", "[IND f]", "[Inp1]", "[Inp2]",
                             "[Axis a]", "[Axis b]", "[Axis c]", "[Axis d]"})
        many += std::string(more) + "\n";
    EXPECT_EQ(File(many).Summary(), "plugin.ini: 31 Key, 6 IND, 2 Inp, 4 Axis");
}

TEST(PluginFileReading, DescribeShowsEachSectionOfTheNameWithItsLines)
{
    const PluginFile file = File(Lines({"# remarks", "[Key0163]", "mode: command",
                                        "command: sim/lights/landing_lights_toggle", "", "[Key0012]", "no colon",
                                        "[IND H\xF6he]", "dataref: x", "[Key0012]", "mode: dataref"}));
    struct Case {
        const char* name;
        const char* description;
    } const cases[] = {
        {"Key0163", "[Key0163], line 2: mode: command, command: sim/lights/landing_lights_toggle"},
        {"Key0170", "[Key0170] is not in plugin.ini"},
        {"Key0012", "[Key0012], line 6\n[Key0012], line 10: mode: dataref"},
        {"IND H\xF6he", "[IND H\xEF\xBF\xBDhe], line 8: dataref: x"}, // not UTF-8: shown as U+FFFD
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.Describe(c.name), c.description);
    EXPECT_EQ(file.FindAll("Key0012").size(), 2u);
    EXPECT_EQ(file.FindAll("Key0012")[1]->line, 10);
    EXPECT_TRUE(file.FindAll("Key0170").empty());
}

// Names of the sections found, in the file's order.
std::vector<std::string> Names(const std::vector<const SectionPlace*>& places)
{
    std::vector<std::string> names;
    for (const SectionPlace* place : places)
        names.push_back(place->name);
    return names;
}

TEST(PluginFileReading, IndicationsAndAxesByWhereTheyAre)
{
    const PluginFile file = File(Lines({
        "[IND a]", "devadr: 1", "pos: 0", "len: 3",  // unit 1, 0..2
        "[IND b]", "devadr: 1", "pos: 3", "len: 2",  // unit 1, 3..4
        "[IND c]", "devadr: 2", "pos: 0", "len: 8",  // unit 2, 0..7
        "[IND d]", "pos: 17",                        // discrete 17
        "[IND e]", "devadr: 1", "pos: 1", "len: 0",  // no length: no output
        "[IND f]", "devadr: x", "pos: 17",           // no unit: no output
        "[IND g]", "pos: 17",                        // discrete 17
        "[Axis x]", "axis: 3", "[Axis y]", "axis: 4", "[Axis z]", "axis: 3 ",
    }));
    EXPECT_EQ(Names(file.IndicationsOn(1, 2, 2)), (std::vector<std::string>{"IND a", "IND b"}));
    EXPECT_EQ(Names(file.IndicationsOn(1, 4, 10)), (std::vector<std::string>{"IND b"}));
    EXPECT_EQ(Names(file.IndicationsOn(1, 5, 1)), std::vector<std::string>{});
    EXPECT_EQ(Names(file.IndicationsOn(1, 0, 0)), std::vector<std::string>{});
    EXPECT_EQ(Names(file.IndicationsOn(2, 7, 1)), (std::vector<std::string>{"IND c"}));
    EXPECT_EQ(Names(file.IndicationsOn(-1, 17, 0)), (std::vector<std::string>{"IND d", "IND g"}));
    EXPECT_EQ(Names(file.IndicationsOn(-1, 0, 0)), std::vector<std::string>{});
    EXPECT_EQ(Names(file.AxesOn(3)), (std::vector<std::string>{"Axis x"}));
    EXPECT_EQ(Names(file.AxesOn(4)), (std::vector<std::string>{"Axis y"}));
    EXPECT_EQ(Names(file.AxesOn(5)), std::vector<std::string>{});
}

TEST(PluginFileProblems, NamesHeldMoreThanOnceAndSharedOutputsAndAxes)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> problems;
    } const cases[] = {
        {"none", Lines({"[Key0001]", "[Key0002]", "[IND a]", "devadr: 1", "pos: 0", "len: 3", "[IND b]", "devadr: 1",
                        "pos: 3", "len: 2", "[IND c]", "devadr: 2", "pos: 0", "len: 3", "[IND d]", "pos: 0",
                        "[Axis a]", "axis: 1", "[Axis b]", "axis: 2"}),
         {}},
        {"a name twice", Lines({"[IND speed]", "", "[IND speed]"}), {"[IND speed] is in plugin.ini twice: lines 1 and 3"}},
        {"a name three times", Lines({"[A]", "[A]", "[B]", "[A]"}),
         {"[A] is in plugin.ini three times: lines 1, 2 and 4"}},
        {"a name twelve times",
         Lines({"[A]", "[A]", "[A]", "[A]", "[A]", "[A]", "[A]", "[A]", "[A]", "[A]", "[A]", "[A]"}),
         {"[A] is in plugin.ini 12 times: lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more"}},
        {"overlapping numeric outputs",
         Lines({"[IND a]", "devadr: 1", "pos: 0", "len: 4", "[IND b]", "devadr: 1", "pos: 3", "len: 2"}),
         {"[IND b] (line 5) drives the same output as [IND a] (line 1)"}},
        {"a numeric output inside a longer one, written before it",
         Lines({"[IND b]", "devadr: 1", "pos: 5", "len: 1", "[IND a]", "devadr: 1", "pos: 0", "len: 8"}),
         {"[IND a] (line 5) drives the same output as [IND b] (line 1)"}},
        {"discrete outputs on one position", Lines({"[IND a]", "pos: 17", "[IND b]", "devadr: 1", "pos: 17", "len: 1",
                                                    "[IND c]", "pos: 17"}),
         {"[IND c] (line 7) drives the same output as [IND a] (line 1)"}},
        {"two axes on one", Lines({"[Axis a]", "axis: 3", "[Axis b]", "axis: 4", "[Axis c]", "axis: 3"}),
         {"[Axis c] (line 5) is on axis 3, as [Axis a] (line 1)"}},
        {"values that are not whole numbers take no part",
         Lines({"[IND a]", "pos: 17 ", "[IND b]", "pos: 17", "[IND c]", "pos: 0x11", "[IND d]", "devadr: 1",
                "pos: 0", "len: x", "[IND e]", "devadr: 1", "pos: 0", "len: 2", "[IND f]", "devadr:", "pos: 17",
                "[Axis a]", "axis: three", "[Axis b]", "axis: 3", "[Axis c]", "# axis: 3"}),
         {}},
        {"a name twice on one output, in the order of their lines",
         Lines({"[Axis a]", "axis: 1", "[Axis a]", "axis: 1", "[IND x]", "pos: 2", "[IND y]", "pos: 2"}),
         {"[Axis a] is in plugin.ini twice: lines 1 and 3", "[Axis a] (line 3) is on axis 1, as [Axis a] (line 1)",
          "[IND y] (line 7) drives the same output as [IND x] (line 5)"}},
        {"names not UTF-8", Lines({"[IND H\xF6he]", "[IND H\xF6he]"}),
         {"[IND H\xEF\xBF\xBDhe] is in plugin.ini twice: lines 1 and 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileProblems problems = File(c.bytes).Problems();
        EXPECT_EQ(problems.count, c.problems.size());
        EXPECT_EQ(problems.first, c.problems);
    }
}

TEST(PluginFileProblems, ThousandsAreCountedAndTheFirstFewSaid)
{
    std::string bytes;
    for (int i = 0; i < 3000; ++i) // 3000 names twice, on lines 2i+1 and 2i+2
        bytes += "[Key" + std::to_string(i) + "]\n[Key" + std::to_string(i) + "]\n";
    for (int i = 0; i < 2000; ++i) // 2000 on one output: 1999 problems
        bytes += "[IND l" + std::to_string(i) + "]\npos: 5\n";
    const FileProblems problems = File(bytes).Problems();
    EXPECT_EQ(problems.count, 3000u + 1999u);
    ASSERT_EQ(problems.first.size(), FileProblems::kShownProblems);
    EXPECT_EQ(problems.first[0], "[Key0] is in plugin.ini twice: lines 1 and 2");
    EXPECT_EQ(problems.first[4], "[Key4] is in plugin.ini twice: lines 9 and 10");
}

// ---- Reading from disk ---------------------------------------------------

// A folder of the test's own, gone with it.
struct Folder {
    std::string path;
    Folder()
    {
        char name[] = "/tmp/helper-plugin-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder()
    {
        chmod(path.c_str(), 0700);
        fs::remove_all(path);
    }
};

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs `job` as an ordinary user, for whom a file's mode counts (root reads
// every file): in a child become "nobody" when the tests run as root.
// Returns what the job returns.
std::string AsOrdinaryUser(const std::function<std::string()>& job)
{
    if (geteuid() != 0)
        return job();
    int result[2];
    if (pipe(result) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        const passwd* nobody = getpwnam("nobody");
        std::string text = "cannot become nobody";
        if (nobody != nullptr && setgroups(0, nullptr) == 0 &&
            setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) == 0 &&
            setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0)
            text = job();
        [[maybe_unused]] const ssize_t written = write(result[1], text.data(), text.size());
        _exit(0);
    }
    close(result[1]);
    std::string text;
    char block[512];
    for (ssize_t count; (count = read(result[0], block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(count));
    close(result[0]);
    waitpid(child, nullptr, 0);
    return text;
}

// What Read says, or "read N bytes".
std::string ReadSays(const std::string& path)
{
    std::string why;
    const std::optional<PluginFile> file = PluginFile::Read(path, why);
    return file ? "read " + std::to_string(file->Bytes().size()) + " bytes" : why;
}

TEST(PluginFileRead, ReadsARegularFileByteForByteAlsoThroughALink)
{
    const Folder folder;
    const std::string path = folder.path + "/plugin.ini", link = folder.path + "/link.ini";
    const std::string bytes = "\xEF\xBB\xBF[Key0001]\r\nmode: command\n\xFF";
    Put(path, bytes);
    fs::create_symlink(path, link);
    for (const std::string& name : {path, link}) {
        std::string why;
        const std::optional<PluginFile> file = PluginFile::Read(name, why);
        ASSERT_TRUE(file) << why;
        EXPECT_EQ(file->Bytes(), bytes);
        EXPECT_EQ(file->Path(), name);
        EXPECT_EQ(file->Sections().size(), 1u);
    }
    std::string why;
    EXPECT_EQ(PluginFile::Read(link, why)->Name(), "link.ini");
}

TEST(PluginFileRead, WhatIsNotARegularFileOfAtMostTheLimitIsRefusedInTheUsersWords)
{
    const Folder folder;
    chmod(folder.path.c_str(), 0755);
    const std::string path = folder.path + "/plugin.ini";
    struct Case {
        const char* what;
        std::function<std::string()> make; // the path to read
        std::string says;
    } const cases[] = {
        {"a folder", [&] { fs::create_directory(path); return path; }, path + " is a folder, not a file"},
        {"a device", [] { return std::string("/dev/null"); }, "/dev/null is a device, not a file"},
        {"a link to a device",
         [&] {
             fs::create_symlink("/dev/null", path);
             return path;
         },
         path + " is a device, not a file"},
        {"missing", [&] { return path; }, "Could not read " + path + ": No such file or directory"},
        {"a file of the largest size",
         [&] {
             Put(path, "");
             fs::resize_file(path, kPluginFileLimit); // sparse
             return path;
         },
         "read 33554432 bytes"},
        {"one byte larger",
         [&] {
             Put(path, "");
             fs::resize_file(path, kPluginFileLimit + 1);
             return path;
         },
         path + " is larger than 32 MiB"},
        {"far larger, refused unread",
         [&] {
             Put(path, "");
             fs::resize_file(path, std::uintmax_t{1} << 40);
             return path;
         },
         path + " is larger than 32 MiB"},
        {"unreadable by the user",
         [&] {
             Put(path, "[Key0001]\n");
             chmod(path.c_str(), 0);
             return path;
         },
         "Could not read " + path + ": Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        const std::string name = c.make();
        EXPECT_EQ(AsOrdinaryUser([&] { return ReadSays(name); }), c.says);
    }
}

// Opening a FIFO for reading waits for a writer: it is refused unopened.
TEST(PluginFileRead, AFifoIsRefusedAtOnce)
{
    const Folder folder;
    const std::string path = folder.path + "/plugin.ini";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [&] { return ReadSays(path); });
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "Read waits on a FIFO";
        const int writer = open(path.c_str(), O_RDWR); // lets it go
        reading.wait();
        close(writer);
    }
    EXPECT_EQ(reading.get(), path + " is a FIFO, not a file");
}

} // namespace
