// The plugin's INI file: reading it as its users write it, what it holds,
// what is wrong in it, merging the result pane into it and writing it.

#include "scratch_folder.h"
#include "sections/plugin_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <set>
#include <sys/resource.h>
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
        // The block runs from blockBegin, where remarks directly above the header start, up to
        // end; a byte-order mark in front of the first block lies outside every block.
        const std::string block = file.Bytes().substr(s.blockBegin, s.end - s.blockBegin);
        shown += "[" + Escaped(s.name) + "]@" + std::to_string(s.line) + "{" + Escaped(block) + "}";
    }
    return shown;
}

// Lines joined with LF, so a case shows its line numbers at a glance.
std::string Lines(std::initializer_list<const char*> lines)
{
    // Every line gets an LF, the last one too, so Lines({"a", "b"}) is "a\nb\n" and the n-th
    // string stands on line n.
    std::string text;
    for (const char* line : lines)
        text.append(line).append("\n");
    return text;
}

// Builds the file from bytes alone, without the disk; the path's last part, plugin.ini, is the
// name that Summary, Describe and Problems use in their messages.
PluginFile File(std::string bytes) { return PluginFile::FromBytes("/home/u/X-Plane/plugin.ini", std::move(bytes)); }

TEST(PluginFileReading, SectionsAndTheirBlocksInFilesAsUsersWriteThem)
{
    using namespace std::string_literals;
    // Each case gives the bytes, the sections as Layout draws them and the line break the file is
    // taken to use. The cases give the rule for the break: LF only where the file's breaks are all
    // bare LFs. Any CR LF, a lone CR at the very end, or no break at all gives CR LF. A CR inside
    // a line does not count.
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
        {"Latin-1 bytes", "[IND H\xF6he]\r\ndataref: gr\xFC\x6E\r\n",
         "[IND H\\xF6he]@1{[IND H\\xF6he]\\r\\ndataref: gr\\xFCn\\r\\n}", "\r\n"},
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
        {"an LF file ending in a CR LF cut short", "[Key0001]\nmode: a\r",
         "[Key0001]@1{[Key0001]\\nmode: a\\r}", "\r\n"},
    };
    // Bytes must equal the input exactly, NULs, lone CRs and bytes that are not UTF-8 included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PluginFile file = File(c.bytes);
        EXPECT_EQ(file.Bytes(), c.bytes);
        // A header is a line that starts with "[" and ends with "]", followed by nothing but
        // spaces and tabs. The name is taken as written between the brackets, inner spaces and an
        // empty name included. Comment lines directly above a header join its block. An empty or
        // blank line between them leaves them out of every block. Lines before the first header
        // belong to no block.
        EXPECT_EQ(Layout(file), c.layout);
        // Both sides are escaped so a mismatch prints readably.
        EXPECT_EQ(Escaped(file.LineBreak()), Escaped(c.lineBreak));
    }
}

TEST(PluginFileReading, KindsByTheWordInFrontAndValuesByTheirKey)
{
    // Kinds come from the start of the name. Key works as a bare prefix, so Keyboard is a Key. IND
    // and Axis need a space after the word, so INDx and Axisy are Other.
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
    // lines keeps each line that has a colon as written, spaces included. It drops lines without a
    // colon and comment lines such as "# devadr: 7".
    EXPECT_EQ(speed->lines, (std::vector<std::string>{" devadr : 2", "pos:\t 3", "pos: 9", "len: 5 "}));
    // Value trims the spaces around the key and in front of the value, but keeps those after it;
    // hence "5 " below.
    EXPECT_EQ(speed->Value("devadr"), "2");
    EXPECT_EQ(speed->Value("pos"), "3"); // the first of the key
    EXPECT_EQ(speed->Value("len"), "5 ");
    // A key the section lacks gives an empty string.
    EXPECT_EQ(speed->Value("dataref"), "");
    EXPECT_EQ(speed->line, 4);
    // Find compares names exactly, letter case included.
    EXPECT_EQ(file.Find("IND Speed"), nullptr);
}

TEST(PluginFileReading, SummaryCountsTheKindsTheFileHolds)
{
    // Summary names the kinds in a fixed order, Key, IND, Inp and Axis, whatever order the file
    // holds them in, and leaves out kinds it has none of. Other sections count as "other", with
    // the word "section" only when no other kind is listed.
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
    // 31 Key sections, named Key0 to Key30, then 6 IND, 2 Inp and 4 Axis: counts of two digits,
    // and all four kinds at once.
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
std::vector<std::string> NamesOf(const std::vector<const SectionPlace*>& places)
{
    std::vector<std::string> names;
    // Pointers are followed as given; each comes from the file searched.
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
    // IndicationsOn(unit, position, length) finds the IND sections on that devadr whose range pos
    // to pos+len-1 shares a position with position to position+length-1. Here 2..3 meets a's 0..2
    // and b's 3..4.
    EXPECT_EQ(NamesOf(file.IndicationsOn(1, 2, 2)), (std::vector<std::string>{"IND a", "IND b"}));
    // 4..13 reaches only b's 3..4; the ranges need not match, only overlap.
    EXPECT_EQ(NamesOf(file.IndicationsOn(1, 4, 10)), (std::vector<std::string>{"IND b"}));
    // Position 5 lies past every range on unit 1.
    EXPECT_EQ(NamesOf(file.IndicationsOn(1, 5, 1)), std::vector<std::string>{});
    // A length of 0 covers no position, so a and e are not found, though both start at position 0.
    EXPECT_EQ(NamesOf(file.IndicationsOn(1, 0, 0)), std::vector<std::string>{});
    // Unit 2's range 0..7 ends on 7, so the single position 7 meets it.
    EXPECT_EQ(NamesOf(file.IndicationsOn(2, 7, 1)), (std::vector<std::string>{"IND c"}));
    // Unit -1 asks for discrete outputs: IND sections without a devadr whose pos equals the
    // position.
    EXPECT_EQ(NamesOf(file.IndicationsOn(-1, 17, 0)), (std::vector<std::string>{"IND d", "IND g"}));
    // Every section at position 0 has a whole-number devadr, so none of them is discrete.
    EXPECT_EQ(NamesOf(file.IndicationsOn(-1, 0, 0)), std::vector<std::string>{});
    // The axis value must be exactly a whole number: "3 " in [Axis z], with its trailing space, is
    // not axis 3.
    EXPECT_EQ(NamesOf(file.AxesOn(3)), (std::vector<std::string>{"Axis x"}));
    EXPECT_EQ(NamesOf(file.AxesOn(4)), (std::vector<std::string>{"Axis y"}));
    EXPECT_EQ(NamesOf(file.AxesOn(5)), std::vector<std::string>{});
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
        {"a name twice", Lines({"[IND speed]", "", "[IND speed]"}),
         {"[IND speed] is in plugin.ini twice: lines 1 and 3"}},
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
    // The cases show the wording. A name held twice or three times is counted in words; larger
    // counts use digits. At most ten lines are listed before "and N more". A clash names the later
    // section first and the earlier one it meets second. [IND b], with devadr 1 and pos 17, is a
    // numeric output, so it does not clash with the discrete ones at 17.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Values that are not plain whole numbers, such as "17 ", "0x11", "x", an empty devadr or
        // "three", keep a section out of every clash check.
        const FileProblems problems = File(c.bytes).Problems();
        // With few problems, all are kept, so count equals the number listed.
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
    // Every problem is counted, but only kShownProblems are kept as text.
    EXPECT_EQ(problems.count, 3000u + 1999u);
    ASSERT_EQ(problems.first.size(), FileProblems::kShownProblems);
    EXPECT_EQ(problems.first[0], "[Key0] is in plugin.ini twice: lines 1 and 2");
    EXPECT_EQ(problems.first[4], "[Key4] is in plugin.ini twice: lines 9 and 10");
}

// ---- Merging the pane -----------------------------------------------------

std::string Listed(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string Shown(const MergePlan& plan)
{
    // Every list of the plan and its verdict go into one line, so a case compares the whole plan
    // at once.
    return "replaced: " + Listed(plan.replaced) + "; unchanged: " + Listed(plan.unchanged) +
           "; added: " + Listed(plan.added) + "; refused: " + Listed(plan.refused) +
           "; doubled: " + Listed(plan.doubled) + "; stray: " + std::to_string(plan.strayLines) +
           (plan.Changes() ? "; changes" : "; no change");
}

TEST(PluginFileMerge, SectionsReplaceTheirNamesInPlaceAndNewOnesGoAtTheEnd)
{
    struct Case {
        const char* what;
        std::string file, pane, merged, plan;
    } const cases[] = {
        {"in place, with the remarks directly above",
         "# keep\n\n# old remark\n[Key0001]\nmode: a\n\n[Key0002]\nmode: b\n",
         "# new remark\r\n[Key0001]\r\nmode: c\r\n\r\n",
         "# keep\n\n# new remark\n[Key0001]\nmode: c\n\n[Key0002]\nmode: b\n",
         "replaced: Key0001; unchanged: ; added: ; refused: ; doubled: ; stray: 0; changes"},
        {"new ones at the end in the pane's order, with an LF file's breaks", "[Key0001]\nmode: a\n",
         "[Key0003]\r\nmode: c\r\n\r\n[Key0002]\r\nmode: b\r\n",
         "[Key0001]\nmode: a\n[Key0003]\nmode: c\n\n[Key0002]\nmode: b\n",
         "replaced: ; unchanged: ; added: Key0003, Key0002; refused: ; doubled: ; stray: 0; changes"},
        {"the file's last line without a break gets one", "[Key0001]\r\nmode: a", "[Key0002]\nmode: b\n",
         "[Key0001]\r\nmode: a\r\n[Key0002]\r\nmode: b\r\n",
         "replaced: ; unchanged: ; added: Key0002; refused: ; doubled: ; stray: 0; changes"},
        {"a CR LF file's breaks", "[Key0001]\r\nmode: a\r\n", "[Key0001]\nmode: z\n", "[Key0001]\r\nmode: z\r\n",
         "replaced: Key0001; unchanged: ; added: ; refused: ; doubled: ; stray: 0; changes"},
        {"a mixed file takes CR LF", "[A]\nx: 1\r\n", "[B]\n", "[A]\nx: 1\r\n[B]\r\n",
         "replaced: ; unchanged: ; added: B; refused: ; doubled: ; stray: 0; changes"},
        {"a new file takes CR LF, and a last line without a break gets one", "", "[Key0001]\nmode: a",
         "[Key0001]\r\nmode: a\r\n",
         "replaced: ; unchanged: ; added: Key0001; refused: ; doubled: ; stray: 0; changes"},
        {"a name the file holds twice is refused, the others written",
         "[Key0001]\nmode: a\n[Key0002]\n[Key0001]\nmode: b\n", "[Key0001]\nmode: c\n[Key0002]\nmode: d\n",
         "[Key0001]\nmode: a\n[Key0002]\nmode: d\n[Key0001]\nmode: b\n",
         "replaced: Key0002; unchanged: ; added: ; refused: [Key0001] is in plugin.ini twice: lines 1 and 4; it is "
         "not written; doubled: ; stray: 0; changes"},
        {"of a name the pane holds twice, the last goes", "[A]\n", "[B]\nv: 1\n[B]\nv: 2\n", "[A]\n[B]\nv: 2\n",
         "replaced: ; unchanged: ; added: B; refused: ; doubled: B; stray: 0; changes"},
        {"text in front of the pane's first section is not written", "[A]\n", "hello\n\n# orphan\n  \n[B]\n",
         "[A]\n[B]\n", "replaced: ; unchanged: ; added: B; refused: ; doubled: ; stray: 2; changes"},
        {"a pane of no section writes nothing", "[A]\n", "# remarks only\n", "[A]\n",
         "replaced: ; unchanged: ; added: ; refused: ; doubled: ; stray: 1; no change"},
        {"a comment ending the file stays apart from what is added", "[A]\n# tail", "[B]\n", "[A]\n# tail\n\n[B]\n",
         "replaced: ; unchanged: ; added: B; refused: ; doubled: ; stray: 0; changes"},
        {"a comment apart from the next header goes with the section above",
         "[A]\nx: 1\n\n# about A\n\n[B]\n", "[A]\nx: 2\n", "[A]\nx: 2\n[B]\n",
         "replaced: A; unchanged: ; added: ; refused: ; doubled: ; stray: 0; changes"},
        {"a comment ending a written block stays apart from the next", "[A]\nx: 1\n[B]\ny: 2\n",
         "[A]\nx: 3\n# note", "[A]\nx: 3\n# note\n\n[B]\ny: 2\n",
         "replaced: A; unchanged: ; added: ; refused: ; doubled: ; stray: 0; changes"},
        {"a section as the file holds it already", "[A]\nx: 1\n\n[B]\n", "[A]\r\nx: 1\r\n\r\n",
         "[A]\nx: 1\n\n[B]\n", "replaced: ; unchanged: A; added: ; refused: ; doubled: ; stray: 0; no change"},
        {"the byte-order mark stays before a replaced first block", "\xEF\xBB\xBF[A]\r\nx: 1\r\n", "[A]\nx: 2\n",
         "\xEF\xBB\xBF[A]\r\nx: 2\r\n",
         "replaced: A; unchanged: ; added: ; refused: ; doubled: ; stray: 0; changes"},
        {"CRs at a line's end go with its break", "[A]\n", "[B]\r\r\nv: 1\r", "[A]\n[B]\nv: 1\n",
         "replaced: ; unchanged: ; added: B; refused: ; doubled: ; stray: 0; changes"},
        {"other sections, comments and bytes stay as they are",
         "; plugin file\r\n[General]\r\nport: 5\r\n\r\n# keep me\r\n\r\n[IND H\xF6he]\r\npos: 3\r\n\r\n[Key0001]\r\n",
         "[IND H\xF6he]\npos: 4\n\n",
         "; plugin file\r\n[General]\r\nport: 5\r\n\r\n# keep me\r\n\r\n[IND H\xF6he]\r\npos: 4\r\n\r\n[Key0001]\r\n",
         "replaced: IND H\xEF\xBF\xBDhe; unchanged: ; added: ; refused: ; doubled: ; stray: 0; changes"},
    };
    // Across the cases, a pane block takes the place of the file's block of the same name, remarks
    // above included, written with the file's line break. Names the file lacks go at its end, in
    // the pane's order. A name held twice in the file is refused, and both copies stay. Of a name
    // held twice in the pane, only the last block is written. Lines ahead of the pane's first
    // block are dropped and counted as stray; empty and blank ones are not counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PluginFile file = File(c.file);
        // A file whose last line lacks a break gets one. Text that ends in a comment gets an empty
        // line before what follows, so the comment is not read as remarks of the next header.
        const PaneBlocks pane = ReadPane(c.pane);
        // Merged and Plan are called apart on the same inputs; the plan must match what Merged
        // wrote.
        EXPECT_EQ(Escaped(file.Merged(pane)), Escaped(c.merged));
        // A block equal to the file's own, once the line breaks are set aside, counts as unchanged
        // and gives "no change".
        EXPECT_EQ(Shown(file.Plan(pane)), c.plan);
    }
}

TEST(PluginFileMerge, ThePaneIsReadAsBlocksWithTheirRemarks)
{
    const PaneBlocks pane = ReadPane("stray\r\n####\r\n# r\r\n####\r\n[Key0001]\r\nmode: a\r\n\r\n[IND x]\r\n");
    // Only "stray" counts: the three remark lines stand directly above [Key0001] and join its
    // block.
    EXPECT_EQ(pane.strayLines, 1u);
    ASSERT_EQ(pane.blocks.size(), 2u);
    EXPECT_EQ(pane.blocks[0].name, "Key0001");
    // A pane block keeps the pane's own CR LF breaks and the empty line after it; the merge cases
    // show the file's break taking their place when written.
    EXPECT_EQ(Escaped(pane.blocks[0].text), Escaped("####\r\n# r\r\n####\r\n[Key0001]\r\nmode: a\r\n\r\n"));
    EXPECT_EQ(pane.blocks[1].name, "IND x");
    EXPECT_EQ(Escaped(pane.blocks[1].text), Escaped("[IND x]\r\n"));
}

// Random files and panes from lines that make the reader choose: headers
// and near-headers, remarks, keys, empty and blank lines, bytes that are not
// UTF-8, every kind of line break, a byte-order mark, a missing last break.
std::string RandomText(std::mt19937& random)
{
    // Lines that lead the reader into each of its choices, among them a near-header with a missing
    // bracket, a header with text after it, a lone CR, a CR inside a line and a byte-order mark in
    // the middle of the text.
    static const char* const kLines[] = {
        "[Key0001]", "[Key0002]", "[IND a]", "[IND a] \t", "[Axis x]", "[General]", "[]", " [Key0001]", "[Key0001",
        "[Key0003] x", "mode: command", "pos: 3", "devadr: 1", "len: 2", "axis: 3", "no colon", "# remark",
        "; remark", "####", "#", "", "  ", "\t", "H\xF6he: \xFC", "x\ry", "\r", "\xEF\xBB\xBF[Key0003]"};
    // "\r\r\n" ends a line with CR CR LF, which a merge writes as one break.
    static const char* const kBreaks[] = {"\n", "\r\n", "\r\r\n"};
    // One text in eight starts with a byte-order mark.
    std::string text = random() % 8 == 0 ? "\xEF\xBB\xBF" : "";
    // Each text has 0 to 15 lines.
    const int lines = static_cast<int>(random() % 16);
    for (int i = 0; i < lines; ++i)
        text.append(kLines[random() % std::size(kLines)]).append(kBreaks[random() % 4 % 3]);
    // One text in four loses its last byte. This drops a final LF, leaves a lone CR at the end, or
    // cuts a line short.
    if (random() % 4 == 0 && !text.empty())
        text.pop_back();
    return text;
}

// The pane's block as the file writes it: its lines with the file's break.
std::string WrittenAs(const std::string& text, std::string_view lineBreak)
{
    std::string written;
    for (std::size_t at = 0; at < text.size();) {
        // find gives npos past the last LF, and min turns it into the text's end, so a last line
        // without a break is written too and gets one.
        std::size_t end = std::min(text.find('\n', at), text.size());
        // next is taken before end moves back over CRs, so the loop resumes after the LF.
        const std::size_t next = end + 1;
        // Every CR at a line's end goes with its break: "v: 1\r" with LF as lineBreak becomes "v:
        // 1\n".
        while (end > at && text[end - 1] == '\r')
            --end;
        written.append(text, at, end - at).append(lineBreak);
        at = next;
    }
    return written;
}

std::string BlockOf(const PluginFile& file, const SectionPlace& section)
{
    // The same span Layout draws: remarks above, the header, its lines, up to the next block.
    return file.Bytes().substr(section.blockBegin, section.end - section.blockBegin);
}

TEST(PluginFileMerge, PropertiesOverRandomFilesAndPanes)
{
    // The fixed seed repeats the same texts on each run, so a failure traced in the message can be
    // replayed.
    std::mt19937 random(29);
    // A pane without blocks, merged into every random file below.
    const PaneBlocks empty = ReadPane("");
    for (int round = 0; round < 5000; ++round) {
        const std::string bytes = RandomText(random), paneText = RandomText(random);
        SCOPED_TRACE("file " + Escaped(bytes) + " pane " + Escaped(paneText));
        const PluginFile file = File(bytes);
        const PaneBlocks pane = ReadPane(paneText);

        // An empty pane leaves the file as it is.
        ASSERT_EQ(Escaped(file.Merged(empty)), Escaped(bytes));
        ASSERT_FALSE(file.Plan(empty).Changes());

        // The plan says whether the file changes.
        const std::string once = file.Merged(pane);
        const MergePlan plan = file.Plan(pane);
        ASSERT_EQ(plan.Changes(), once != bytes);

        // Writing the pane again into what it gave changes nothing.
        const PluginFile written = File(once);
        ASSERT_EQ(Escaped(written.Merged(pane)), Escaped(once));
        ASSERT_FALSE(written.Plan(pane).Changes());

        // Each section written is there once, as the pane has it (an empty
        // line after it at most); every other section stands as it stood.
        std::set<std::string> goes;
        for (const PaneBlock& block : pane.blocks)
            if (file.FindAll(block.name).size() < 2)
                goes.insert(block.name);
        // Walking the pane backwards, the first block met of a name is its last, the one written;
        // erasing the name skips its earlier blocks.
        for (auto block = pane.blocks.rbegin(); block != pane.blocks.rend(); ++block) {
            if (!goes.count(block->name))
                continue;
            goes.erase(block->name);
            const std::vector<const SectionPlace*> found = written.FindAll(block->name);
            ASSERT_EQ(found.size(), 1u) << block->name;
            // The expected text is the pane block with the file's line break, as Merged writes it.
            const std::string expected = WrittenAs(block->text, file.LineBreak());
            const std::string block = BlockOf(written, *found[0]);
            ASSERT_TRUE(block == expected || block == expected + std::string(file.LineBreak())) << Escaped(block);
        }
        // Sections the merge does not replace, those the pane lacks and those the file holds
        // twice, must still begin their block with their old bytes. A prefix is enough, since the
        // file's last block may gain a break, or an empty line before what is appended.
        for (const SectionPlace& section : file.Sections()) {
            const bool paneHasIt = std::any_of(pane.blocks.begin(), pane.blocks.end(),
                                               [&](const PaneBlock& b) { return b.name == section.name; });
            if (paneHasIt && file.FindAll(section.name).size() == 1)
                continue;
            const std::string before = BlockOf(file, section);
            const std::vector<const SectionPlace*> after = written.FindAll(section.name);
            const bool stands = std::any_of(after.begin(), after.end(), [&](const SectionPlace* s) {
                return BlockOf(written, *s).rfind(before, 0) == 0;
            });
            ASSERT_TRUE(stands) << section.name;
        }
        // The bytes in front of the first block, such as a byte-order mark and stray lines, must
        // stay as they were. With no section at all, the whole old file must begin the result.
        const std::size_t front = file.Sections().empty() ? bytes.size() : file.Sections()[0].blockBegin;
        ASSERT_EQ(once.compare(0, front, bytes, 0, front), 0);
    }
}

// ---- Reading from disk ---------------------------------------------------


// Runs `job` as an ordinary user, for whom a file's mode counts (root reads
// every file): in a child become "nobody" when the tests run as root.
// Returns what the job returns.
std::string AsOrdinaryUser(const std::function<std::string()>& job)
{
    // A user other than root is already held to file modes, so the job runs in this process.
    if (geteuid() != 0)
        return job();
    int result[2];
    if (pipe(result) != 0)
        return "no pipe";
    // Only the forked child gives up root; the parent keeps its rights for the tests after this
    // one.
    const pid_t child = fork();
    if (child == 0) {
        const passwd* nobody = getpwnam("nobody");
        std::string text = "cannot become nobody";
        // The supplementary groups go first and the group before the user, since once the user id
        // is no longer root the process can change neither.
        if (nobody != nullptr && setgroups(0, nullptr) == 0 &&
            setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) == 0 &&
            setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0)
            text = job();
        // The child sends its text back through the pipe. "cannot become nobody" then fails the
        // caller's comparison plainly.
        [[maybe_unused]] const ssize_t written = write(result[1], text.data(), text.size());
        // _exit leaves at once, without exit handlers and without flushing stdio buffers copied
        // from the parent, so no output is written twice.
        _exit(0);
    }
    // The parent closes its write end, so read sees end of file once the child has exited.
    close(result[1]);
    std::string text;
    char block[512];
    // Reads until end of file, since the text may arrive in several pieces.
    for (ssize_t count; (count = read(result[0], block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(count));
    close(result[0]);
    // Reaps the child, so it does not stay behind as a zombie.
    waitpid(child, nullptr, 0);
    return text;
}

// What Read says, or "read N bytes".
std::string ReadSays(const std::string& path)
{
    std::string why;
    // One string stands for either outcome, so a case compares a success and a refusal alike.
    const std::optional<PluginFile> file = PluginFile::Read(path, why);
    return file ? "read " + std::to_string(file->Bytes().size()) + " bytes" : why;
}

TEST(PluginFileRead, ReadsARegularFileByteForByteAlsoThroughALink)
{
    const Folder folder;
    const std::string path = folder.path + "/plugin.ini", link = folder.path + "/link.ini";
    // A byte-order mark, mixed breaks, and a last byte that is not UTF-8 with no final break: all
    // must come back unchanged.
    const std::string bytes = "\xEF\xBB\xBF[Key0001]\r\nmode: command\n\xFF";
    Put(path, bytes);
    fs::create_symlink(path, link);
    for (const std::string& name : {path, link}) {
        std::string why;
        const std::optional<PluginFile> file = PluginFile::Read(name, why);
        ASSERT_TRUE(file) << why;
        EXPECT_EQ(file->Bytes(), bytes);
        // Path keeps the name as given, whether it is the link or the file.
        EXPECT_EQ(file->Path(), name);
        EXPECT_EQ(file->Sections().size(), 1u);
    }
    std::string why;
    // Name is the last part of the path given: the link's name, not its target's.
    EXPECT_EQ(PluginFile::Read(link, why)->Name(), "link.ini");
}

TEST(PluginFileRead, WhatIsNotARegularFileOfAtMostTheLimitIsRefusedInTheUsersWords)
{
    const Folder folder;
    // The folder is opened to everyone, so that nobody, when the tests run as root, can reach the
    // path inside.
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
             // Read follows the link and refuses the device behind it, naming the link's path.
             fs::create_symlink("/dev/null", path);
             return path;
         },
         path + " is a device, not a file"},
        {"missing", [&] { return path; }, "Could not read " + path + ": No such file or directory"},
        {"a file of the largest size",
         [&] {
             // The limit itself is accepted: 33554432 bytes are 32 × 1024 × 1024, the 32 MiB the
             // refusal names.
             Put(path, "");
             fs::resize_file(path, kPluginFileLimit); // sparse
             return path;
         },
         "read 33554432 bytes"},
        {"one byte larger",
         [&] {
             Put(path, "");
             // One byte over the limit is already refused.
             fs::resize_file(path, kPluginFileLimit + 1);
             return path;
         },
         path + " is larger than 32 MiB"},
        {"far larger, refused unread",
         [&] {
             Put(path, "");
             // 1 << 40 bytes, all holes: the refusal comes from its size alone.
             fs::resize_file(path, std::uintmax_t{1} << 40);
             return path;
         },
         path + " is larger than 32 MiB"},
        {"unreadable by the user",
         [&] {
             Put(path, "[Key0001]\n");
             // Mode 0 denies reading, which only an ordinary user is held to.
             chmod(path.c_str(), 0);
             return path;
         },
         "Could not read " + path + ": Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left at the path. On a link, remove_all removes the link,
        // not /dev/null behind it.
        fs::remove_all(path);
        const std::string name = c.make();
        // Under root, every case runs as nobody, so the mode case means the same for each user
        // running the tests.
        EXPECT_EQ(AsOrdinaryUser([&] { return ReadSays(name); }), c.says);
    }
}

// Opening a FIFO for reading waits for a writer: it is refused unopened.
TEST(PluginFileRead, AFifoIsRefusedAtOnce)
{
    const Folder folder;
    const std::string path = folder.path + "/plugin.ini";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Read runs on its own thread, so an open that blocks cannot hang the test itself.
    auto reading = std::async(std::launch::async, [&] { return ReadSays(path); });
    // A refusal made without opening comes back at once; 30 seconds only bounds a Read that
    // blocks.
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "Read waits on a FIFO";
        const int writer = open(path.c_str(), O_RDWR); // lets it go
        // With a writer present, the blocked open returns, so the future can finish and its thread
        // ends.
        reading.wait();
        close(writer);
    }
    EXPECT_EQ(reading.get(), path + " is a FIFO, not a file");
}

// ---- Writing ---------------------------------------------------------------

const std::string kOld = "# mine\r\n[Key0001]\r\nmode: command\r\n";
// kNew is kOld with one more section after it, so the old bytes begin the new file.
const std::string kNew = kOld + "[Key0002]\r\nmode: command\r\n";

PluginFile ReadOrFail(const std::string& path)
{
    std::string why;
    std::optional<PluginFile> file = PluginFile::Read(path, why);
    EXPECT_TRUE(file) << why;
    // On failure, the test goes on with an empty file of that path, so later checks fail instead
    // of reading an empty optional.
    return file ? *file : PluginFile::FromBytes(path, "");
}

// fs::status follows links, so for a link this is its target's mode.
fs::perms Mode(const std::string& path) { return fs::status(path).permissions(); }

TEST(PluginFileWrite, TheOldFileIsKeptBesideItAndTheNewOneHasItsMode)
{
    const Folder folder;
    const std::string path = folder.path + "/plugin.ini";
    Put(path, kOld);
    chmod(path.c_str(), 0640);
    // An older .bak must give way to the file as it was read.
    Put(path + ".bak", "an older copy");
    const PluginFile read = ReadOrFail(path);
    std::string why;
    ASSERT_EQ(WritePluginFile(read, kNew, why), WriteResult::Written) << why;
    EXPECT_EQ(Contents(path), kNew);
    EXPECT_EQ(Contents(path + ".bak"), kOld);
    // 0640 as fs::perms: owner read and write, group read. The new file and the .bak must both
    // have it.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    EXPECT_EQ(Mode(path), mode);
    EXPECT_EQ(Mode(path + ".bak"), mode);
    // No temporary file may remain beside the two.
    EXPECT_EQ(Names(folder.path), (std::set<std::string>{"plugin.ini", "plugin.ini.bak"}));
}

TEST(PluginFileWrite, ALinkStaysALinkAndItsTargetIsWritten)
{
    const Folder folder;
    fs::create_directory(folder.path + "/real");
    const std::string target = folder.path + "/real/plugin.ini", link = folder.path + "/plugin.ini";
    Put(target, kOld);
    // A relative link, resolved from the folder it stands in.
    fs::create_symlink("real/plugin.ini", link);
    std::string why;
    ASSERT_EQ(WritePluginFile(ReadOrFail(link), kNew, why), WriteResult::Written) << why;
    EXPECT_TRUE(fs::is_symlink(link));
    // The link's text stays as it was; the link is not replaced by a file.
    EXPECT_EQ(fs::read_symlink(link), "real/plugin.ini");
    EXPECT_EQ(Contents(target), kNew);
    // The .bak lies beside the target, not beside the link.
    EXPECT_EQ(Contents(target + ".bak"), kOld);
    EXPECT_EQ(Names(folder.path), (std::set<std::string>{"plugin.ini", "real"}));
}

TEST(PluginFileWrite, WhatAnotherEditorSavedMeanwhileIsNotWrittenOver)
{
    const Folder folder;
    const std::string path = folder.path + "/plugin.ini";
    Put(path, kOld);
    const PluginFile read = ReadOrFail(path);
    // Another save between reading and writing: the bytes on disk now differ from those read.
    Put(path, kOld + "[Key0009]\r\n");
    std::string why;
    // The write is refused with ChangedOnDisk, not Failed, and why names the path.
    EXPECT_EQ(WritePluginFile(read, kNew, why), WriteResult::ChangedOnDisk);
    EXPECT_EQ(why, path + " changed on disk after it was read");
    EXPECT_EQ(Contents(path), kOld + "[Key0009]\r\n");
    // Not even a .bak is made.
    EXPECT_EQ(Names(folder.path), std::set<std::string>{"plugin.ini"});
}

// The owner the file had stays, though root writes it.
TEST(PluginFileWrite, TheOwnerIsKept)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can write a file another user owns";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const Folder folder;
    const std::string path = folder.path + "/plugin.ini";
    Put(path, kOld);
    // The file belongs to nobody, while the writer stays root.
    ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    std::string why;
    ASSERT_EQ(WritePluginFile(ReadOrFail(path), kNew, why), WriteResult::Written) << why;
    // Both the new file and the .bak must keep nobody's user and group.
    for (const std::string& name : {path, path + ".bak"}) {
        struct stat status {};
        ASSERT_EQ(stat(name.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, nobody->pw_uid) << name;
        EXPECT_EQ(status.st_gid, nobody->pw_gid) << name;
    }
}

TEST(PluginFileWrite, AWriteThatCannotBeDoneSaysWhyAndLeavesTheOldFileWhole)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> prepare;
        std::function<std::string(const std::string& folder)> says;
        std::set<std::string> left; // in the folder afterwards, when it is still there
        // Set for the case whose refusal rests on file modes, which root is not held to.
        bool byOrdinaryUser = false;
    } const cases[] = {
        // The disk fills up halfway (a limit on the size of files written):
        // the old bytes fit in the .bak, the new ones do not.
        {"a full disk",
         [](const std::string&) {
             // A soft limit of 4096 bytes on files this process writes. kOld fits in the .bak, but
             // the merged text of over 8192 bytes does not.
             const rlimit small{4096, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [](const std::string& folder) { return "Could not write " + folder + "/plugin.ini: File too large"; },
         {"plugin.ini", "plugin.ini.bak"}},
        {"the folder gone", [](const std::string& folder) { fs::remove_all(folder); },
         [](const std::string& folder) {
             // With the folder gone, no file is left, so the checks after the write are skipped.
             return "Could not write " + folder + "/plugin.ini: No such file or directory";
         },
         {}},
        {"a folder where the old file is kept",
         [](const std::string& folder) {
             fs::create_directory(folder + "/plugin.ini.bak");
             // A file inside keeps the folder non-empty; it must stay in place, unchanged.
             Put(folder + "/plugin.ini.bak/mine", "");
         },
         [](const std::string& folder) {
             return "Could not keep the old file as " + folder + "/plugin.ini.bak: Is a directory";
         },
         {"plugin.ini", "plugin.ini.bak"}},
        {"a folder the user may not write in",
         [](const std::string& folder) {
             // plugin.ini itself stays writable to all; only the folder, where the .bak would be
             // made, is closed to writing.
             chmod((folder + "/plugin.ini").c_str(), 0666);
             chmod(folder.c_str(), 0555);
         },
         [](const std::string& folder) {
             return "Could not keep the old file as " + folder + "/plugin.ini.bak: Permission denied";
         },
         {"plugin.ini"}, true},
    };
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with EFBIG, "File too large".
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    // The limit in force is saved, so each case can restore it.
    getrlimit(RLIMIT_FSIZE, &saved);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Folder folder;
        const std::string path = folder.path + "/plugin.ini";
        Put(path, kOld);
        // 8192 '#' bytes make the merged text larger than the 4096-byte limit, while kOld is not.
        const std::string merged = kOld + std::string(8192, '#') + "\r\n";
        const PluginFile read = ReadOrFail(path);
        // Prepared after the read, so Read itself sees the folder as usual.
        c.prepare(folder.path);
        const auto write = [&] {
            std::string why;
            const WriteResult written = WritePluginFile(read, merged, why);
            // Only Failed gets the expected prefix; Written or ChangedOnDisk would show as "not
            // failed:" with their text.
            return (written == WriteResult::Failed ? "failed: " : "not failed: ") + why;
        };
        // Under root, the case flagged for an ordinary user runs as nobody in a child; the rest
        // run here.
        const std::string result = c.byOrdinaryUser ? AsOrdinaryUser(write) : write();
        // The limit goes back at once, before Contents and later cases write anything.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(result, "failed: " + c.says(folder.path));
        // When the folder itself was removed, there is nothing left to check.
        if (fs::exists(folder.path)) {
            EXPECT_EQ(Contents(path), kOld);
            EXPECT_EQ(Names(folder.path), c.left);
        }
    }
    // SIGXFSZ gets its default action back for the tests after this one.
    std::signal(SIGXFSZ, SIG_DFL);
}

} // namespace
