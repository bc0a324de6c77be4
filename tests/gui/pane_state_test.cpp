// The panes outlive the dialog: kept a moment after each change and at
// tear-down, and back at the next start exactly as they were.

#include "dialog_fixture.h"
#include "output_capture.h"
#include "sections/pane_file.h"

#include <filesystem>
#include <fstream>

namespace {

const PaneTexts kSome = {"mine", "[Key0012]\r\nmode: command\r\ncommand: sim/beacon\r\n\r\n"};

bool operator==(const PaneTexts& a, const PaneTexts& b) { return a.remarks == b.remarks && a.result == b.result; }

std::string Described(const PaneTexts& texts)
{
    return "remarks:\n" + Escaped(texts.remarks) + "\nresult:\n" + Escaped(texts.result);
}

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string ManySections(int count)
{
    std::string sections;
    for (int i = 0; i < count; ++i)
        sections += "[Key" + std::to_string(1000 + i) + "]\r\nmode: command\r\ncommand: sim/lights/beacon\r\n\r\n";
    return sections;
}

class PaneStateTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        file = DialogInspector::PaneFile(*dialog);
    }

    PaneTexts Shown() const { return {Text(kRemarksPane), Text(kResultPane)}; }
    // What the file keeps; the panes at a first start when there is no file.
    PaneTexts Kept() const
    {
        PaneTexts texts = PanesAtStart();
        std::string failure;
        EXPECT_NE(ReadPaneFile(file, texts, failure), PaneFileRead::kUnreadable) << failure;
        return texts;
    }
    void Keep(const PaneTexts& texts) const { std::ofstream(file, std::ios::binary) << EncodePanes(texts); }
    // A new dialog, as at the next start of the program.
    void Restart()
    {
        dialog.reset();
        dialog = std::make_unique<loggerDialog>(nullptr);
    }

    std::string file; // the first dialog's, and that of every one after it
};

} // namespace

// What the panes hand back is what they were given: the kept bytes are the
// shown ones, whatever their line ends.
TEST_F(PaneStateTest, PanesComeBackByteForByte)
{
    const PaneTexts cases[] = {
        kSome,
        {kRemarksAtStart, "#####\r\n# a\r\n#####\r\n[Key0001]\r\nmode: command\r\ncommand: x\r\n\r\nmy note\nnext\n"},
        {"", "lone\rcarriage\r\rreturns\r\r\n\n\r"},
        {"a\nbcd\n", "\r\n"},
        {"H\xc3\xb6he \xe2\x82\xac \xf0\x9f\x9b\xab", "\ttabs\tand trailing spaces   \r\n   "},
        {kRemarksAtStart, ManySections(2000)},
    };
    for (const PaneTexts& texts : cases) {
        SCOPED_TRACE(Described(texts).substr(0, 200));
        Keep(texts);
        const std::string log = CaptureOutput([this] { Restart(); });
        EXPECT_NE(log.find("The panes are restored from " + file + "\n"), std::string::npos) << log;
        EXPECT_TRUE(Shown() == texts) << Described(Shown()).substr(0, 400);
        dialog.reset(); // nothing changed: the file stays as it was
        EXPECT_TRUE(Kept() == texts);
        Restart();
    }
}

TEST_F(PaneStateTest, AChangeIsKeptAMomentLater)
{
    SetText(kRemarksPane, "x");
    SetText(kEventIdField, "12");
    SetText(kControlNameField, "sim/beacon");
    Click(kAddControlSectionButton);
    Find<wxTextCtrl>(kResultPane)->AppendText("my note\n");
    Click(kAddControlSectionButton);
    const std::string section = "####\r\n# x\r\n####\r\n[Key0012]\r\nmode: command\r\ncommand: sim/beacon\r\n\r\n";
    const PaneTexts expected = {"x", section + "my note\n" + section};
    ASSERT_TRUE(Shown() == expected) << Described(Shown());
    EXPECT_TRUE(RunEventLoopUntil([&] { return Kept() == expected; })) << Described(Kept());
}

// Closed before that moment came, the dialog keeps the change as it goes.
TEST_F(PaneStateTest, TearDownKeepsAChangeNotYetKept)
{
    SetText(kResultPane, "[Key0012]\r\n");
    dialog.reset();
    const PaneTexts expected = {kRemarksAtStart, "[Key0012]\r\n"};
    EXPECT_TRUE(Kept() == expected) << Described(Kept());
}

TEST_F(PaneStateTest, PanesAsAtAFirstStartLeaveNoFile)
{
    dialog.reset(); // nothing changed
    EXPECT_FALSE(std::filesystem::exists(file));

    Keep(kSome);
    Restart();
    SetText(kResultPane, "");
    SetText(kRemarksPane, kRemarksAtStart);
    EXPECT_TRUE(RunEventLoopUntil([&] { return !std::filesystem::exists(file); }));
}

TEST_F(PaneStateTest, AnUnreadableFileGivesAClearStart)
{
    const std::string cut = EncodePanes(kSome).substr(0, 30);
    std::ofstream(file, std::ios::binary) << cut;
    const std::string log = CaptureOutput([this] { Restart(); });
    EXPECT_TRUE(Shown() == PanesAtStart()) << Described(Shown());
    const std::string movedTo = ", and is moved aside to ";
    ASSERT_NE(log.find("The panes start empty: " + file + " is cut short" + movedTo), std::string::npos) << log;
    const std::size_t from = log.find(movedTo) + movedTo.size();
    const std::string aside = log.substr(from, log.find('\n', from) - from);
    EXPECT_EQ(aside.rfind(file + ".unreadable-", 0), 0u) << aside;
    EXPECT_EQ(Contents(aside), cut);
    EXPECT_FALSE(std::filesystem::exists(file));

    SetText(kResultPane, "new");
    const PaneTexts expected = {kRemarksAtStart, "new"};
    EXPECT_TRUE(RunEventLoopUntil([&] { return Kept() == expected; })) << Described(Kept());
}
