// The plugin's file: what each page shows of it as the board and the user
// change the page, what "Add" warns of, what the line under the result pane
// says of the file, and "Write to INI file" through its confirmation,
// including a file another editor saved in between.

#include "dialog_fixture.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string kPlugin =
    "# plugin file\r\n"                                                            // 1
    "\r\n"                                                                         // 2
    "[Key0163]\r\n"                                                                // 3
    "mode: command\r\n"                                                            // 4
    "command: sim/lights/landing_lights_toggle\r\n"                                // 5
    "\r\n"                                                                         // 6
    "[IND speed]\r\nmode: datarefPoll\r\ndataref: sim/speed\r\ntype: int\r\n"      // 7-10
    "devadr: 2\r\npos: 0\r\nlen: 3\r\n\r\n"                                        // 11-14
    "[IND speed]\r\nmode: datarefPoll\r\ndataref: sim/speed2\r\ntype: int\r\n"     // 15-18
    "devadr: 5\r\npos: 0\r\nlen: 3\r\n\r\n"                                        // 19-22
    "[Axis throttle]\r\nmode: input\r\ndataref: sim/throttle\r\ntype: float\r\n"   // 23-26
    "axis: 3\r\nfactor:     0.00100\r\noffset:      0\r\n\r\n"                     // 27-30
    "[Unknown]\r\nkeep: me\r\n";                                                   // 31-32

std::string ReadAll(const fs::path& path)
{
    // Binary mode keeps the CRLF line ends, so whole files can be compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // any dialog reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Answers each write confirmation that comes up with the next answer, as a
// user's click on its button, and keeps what it said.
class Confirmations {
public:
    explicit Confirmations(std::deque<int> answers) : answers(std::move(answers))
    {
        // Click blocks inside the confirmation's modal loop, and that loop still delivers timer
        // events, so the answers come from here.
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { AnswerOne(); });
        // Polls every 20 ms until this object is destroyed, which happens when Write returns.
        timer.Start(20);
    }
    std::vector<std::string> said;

private:
    void AnswerOne()
    {
        // Answers at most one confirmation per tick. A window that is not the modal
        // "WriteConfirmation" dialog is skipped, and once the answers run out nothing more is
        // answered.
        for (wxWindow* window : wxTopLevelWindows) {
            auto* confirmation = dynamic_cast<wxDialog*>(window);
            if (!confirmation || confirmation->GetName() != "WriteConfirmation" || !confirmation->IsModal() ||
                answers.empty())
                continue;
            auto* plan = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("WritePlan", confirmation));
            // Records one entry per answered confirmation, even when it has no plan text. The
            // tests therefore use said.size() as the count of confirmations shown.
            said.push_back(plan ? plan->GetValue().utf8_string() : "");
            // The answer is a button id such as wxID_OK or wxID_CANCEL, looked up among the
            // dialog's children.
            wxWindow* button = confirmation->FindWindow(answers.front());
            answers.pop_front();
            // Sent through the button's own handler as a user's click is, so the dialog's own
            // handling of that button runs.
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            return;
        }
    }
    std::deque<int> answers;
    // A timer with no owner sends its events to itself, which is why Bind on the timer itself
    // catches them.
    wxTimer timer; // its events come to itself
};

class PluginFileTest : public DialogTest {
protected:
    void SetUp() override
    {
        // The process id in the name keeps concurrent runs apart, and remove_all clears anything a
        // previous run left behind.
        folder = fs::temp_directory_path() / ("plugin-file-test-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        // The file opened last is a setting: this test's own, so that no other
        // test's dialog opens its files.
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        file = folder / "plugin.ini";
        WriteAll(file, kPlugin);
        // The base SetUp starts a dialog before the file is opened. OpenWith then replaces it with
        // one opened on this test's file, after XDG_CONFIG_HOME points at this test's folder.
        DialogTest::SetUp();
        OpenWith(file.string());
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        fs::remove_all(folder);
    }
    void OpenWith(const std::string& path)
    {
        // The old dialog is destroyed before the new one is made, so the two never exist side by
        // side.
        dialog.reset();
        dialog = std::make_unique<loggerDialog>(nullptr, wxID_ANY, path);
    }
    // With the remarks pane empty, Add produces "[KeyNNNN]\r\nmode: command\r\ncommand:
    // sim/new\r\n\r\n", with the key zero-padded to four digits (163 becomes [Key0163]).
    void ComposeKey(int key)
    {
        SetText(kEventIdField, std::to_string(key));
        Choose(kControlTypeChoice, 1);
        Choose(kControlDatarefTypeChoice, 1);
        SetText(kControlNameField, "sim/new");
        Click(kAddControlSectionButton);
    }
    // Presses "Write to INI file" and answers the confirmations that come.
    std::vector<std::string> Write(std::deque<int> answers)
    {
        Confirmations confirmations(std::move(answers));
        Click(kWriteIniButton);
        return confirmations.said;
    }

    fs::path folder, file;
};

TEST_F(PluginFileTest, TheLineUnderThePanesNamesTheFileWhatItHoldsAndWhatIsWrong)
{
    // Counted from kPlugin: Key0163, the two [IND speed] sections, [Axis throttle] and [Unknown].
    EXPECT_EQ(Text(kIniFileLine), "plugin.ini: 1 Key, 2 IND, 1 Axis, 1 other");
    EXPECT_NE(Text(kIniProblemLine).find("[IND speed] is in plugin.ini twice: lines 7 and 15"), std::string::npos)
        << Text(kIniProblemLine);
    EXPECT_TRUE(Find<wxButton>(kWriteIniButton)->IsEnabled());
}

TEST_F(PluginFileTest, TheBindingFollowsTheBoardAndTheTypedKey)
{
    // A3 in hex is 163, the same key that typing "163" selects further down. Hex AA is 170, which
    // the file lacks.
    Receive("{1A3}");
    EXPECT_EQ(Text(kKeyBindingLine),
              "[Key0163], line 3: mode: command, command: sim/lights/landing_lights_toggle");
    Receive("{1AA}");
    EXPECT_EQ(Text(kKeyBindingLine), "[Key0170] is not in plugin.ini");
    SetText(kEventIdField, "163");
    EXPECT_EQ(Text(kKeyBindingLine),
              "[Key0163], line 3: mode: command, command: sim/lights/landing_lights_toggle");

    ShowPage(Page::Axes);
    // Index 3 matches "axis: 3" in kPlugin, and no section uses axis 4.
    Choose(kAxisChoice, 3);
    EXPECT_EQ(Text(kAxisBindingLine).rfind("[Axis throttle], line 23: mode: input", 0), 0u) << Text(kAxisBindingLine);
    Choose(kAxisChoice, 4);
    EXPECT_EQ(Text(kAxisBindingLine), "No [Axis] section of plugin.ini is on axis 4");
}

TEST_F(PluginFileTest, AddSaysWhenTheSectionIsAlreadyInTheFileOrThePane)
{
    ComposeKey(163);
    EXPECT_EQ(Text(kKeyBindingLine).rfind("[Key0163] is already in plugin.ini (line 3); writing replaces it\n", 0),
              0u)
        << Text(kKeyBindingLine);
    // The first Add of 170 finds it in neither the file nor the pane, and the second Add finds the
    // first one's section in the result pane.
    ComposeKey(170);
    EXPECT_EQ(Text(kKeyBindingLine), "[Key0170] is not in plugin.ini");
    ComposeKey(170);
    EXPECT_EQ(Text(kKeyBindingLine).rfind("[Key0170] is already in the result pane", 0), 0u)
        << Text(kKeyBindingLine);
    // Add appends as it always did.
    EXPECT_NE(Text(kResultPane).find("[Key0163]\r\nmode: command\r\ncommand: sim/new\r\n\r\n"), std::string::npos);
}

TEST_F(PluginFileTest, WriteReplacesAndAddsAfterTheConfirmationAndKeepsTheOldFile)
{
    // Drops the second [IND speed] so that the file holds each name once.
    WriteAll(file, kPlugin.substr(0, kPlugin.find("[IND speed]\r\nmode: datarefPoll\r\ndataref: sim/speed2")) +
                       kPlugin.substr(kPlugin.find("[Axis throttle]")));
    OpenWith(file.string());
    const std::string before = ReadAll(file);
    // Emptied so that the added sections carry no remark lines, as the expected bytes below
    // assume.
    Find<wxTextCtrl>(kRemarksPane)->SetValue("");
    ComposeKey(163);
    ComposeKey(170);

    // A cancelled confirmation must leave the file byte for byte as it was.
    const auto cancelled = Write({wxID_CANCEL});
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(ReadAll(file), before);

    const auto said = Write({wxID_OK});
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Replaced in plugin.ini: [Key0163]"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("Added at the end: [Key0170]"), std::string::npos) << said[0];
    const std::string key163 = "[Key0163]\r\nmode: command\r\ncommand: sim/new\r\n\r\n";
    const std::string expected = "# plugin file\r\n\r\n" + key163 + before.substr(before.find("[IND speed]")) +
                                 "[Key0170]\r\nmode: command\r\ncommand: sim/new\r\n\r\n";
    EXPECT_EQ(Escaped(ReadAll(file)), Escaped(expected));
    EXPECT_EQ(ReadAll(folder / "plugin.ini.bak"), before);
    EXPECT_NE(Text(kIniFileLine).find("Written: 1 replaced, 1 added"), std::string::npos) << Text(kIniFileLine);

    // The same pane again changes nothing.
    EXPECT_TRUE(Write({wxID_OK}).empty());
    // Without a confirmation, the file keeps the bytes of the first write.
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_NE(Text(kIniFileLine).find("Nothing to write"), std::string::npos) << Text(kIniFileLine);
}

TEST_F(PluginFileTest, AFileSavedByAnotherEditorMeanwhileIsReadAgainAndAskedAgain)
{
    Find<wxTextCtrl>(kRemarksPane)->SetValue("");
    ComposeKey(170);
    // The file changes on disk after the dialog read it. The first confirmation then rests on a
    // stale reading, and a second one follows after the file is read again.
    const std::string theirs = kPlugin + "\r\n[Key0200]\r\nmode: command\r\ncommand: sim/theirs\r\n\r\n";
    WriteAll(file, theirs);

    const auto said = Write({wxID_OK, wxID_OK});
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[1].find("was changed on disk"), std::string::npos) << said[1];
    // The other editor's [Key0200] survives, and ours is appended after it, making 3 Key sections.
    EXPECT_EQ(ReadAll(file), theirs + "[Key0170]\r\nmode: command\r\ncommand: sim/new\r\n\r\n");
    EXPECT_EQ(Text(kIniFileLine).rfind("plugin.ini: 3 Key, 2 IND, 1 Axis, 1 other", 0), 0u) << Text(kIniFileLine);
}

TEST_F(PluginFileTest, TheFileOpenedLastIsOpenedAtTheNextStartAndOneThatCannotBeReadSaysWhy)
{
    // An empty path opens the file remembered under this test's XDG_CONFIG_HOME.
    OpenWith("");
    EXPECT_EQ(Text(kIniFileLine), "plugin.ini: 1 Key, 2 IND, 1 Axis, 1 other");
    // A folder cannot be read as the plugin file: the line names the path, writing is disabled and
    // no binding is shown.
    OpenWith(folder.string());
    EXPECT_NE(Text(kIniFileLine).find(folder.string()), std::string::npos) << Text(kIniFileLine);
    EXPECT_FALSE(Find<wxButton>(kWriteIniButton)->IsEnabled());
    EXPECT_EQ(Text(kKeyBindingLine), "");
}

} // namespace

namespace {

TEST_F(PluginFileTest, AWriteThatCannotBeDoneSaysWhyAndLeavesThePaneAsItWas)
{
    ComposeKey(170);
    const std::string pane = Text(kResultPane);
    // Removing the folder makes the write fail after the confirmation. The pane keeps its text and
    // no file is created.
    fs::remove_all(folder);
    const auto said = Write({wxID_OK});
    EXPECT_EQ(said.size(), 1u);
    EXPECT_NE(Text(kIniFileLine).find(file.string()), std::string::npos) << Text(kIniFileLine);
    EXPECT_EQ(Text(kResultPane), pane);
    EXPECT_FALSE(fs::exists(file));
}

} // namespace

namespace {

// A folder where the panes' file goes stands for a disk that takes nothing.
TEST_F(DialogTest, PanesThatCannotBeKeptSaySoUnderThePaneUntilTheyAreKeptAgain)
{
    const std::string kept = DialogInspector::PaneFile(*dialog);
    ASSERT_FALSE(kept.empty());
    // A directory created below the panes' path makes that path a directory, so the panes cannot
    // be written there.
    fs::create_directories(kept + "/in-the-way");
    EXPECT_EQ(Text(kPaneKeepingLine), "");
    Find<wxTextCtrl>(kResultPane)->AppendText("[Key0001]\r\n");
    EXPECT_TRUE(RunEventLoopUntil([&] { return !Text(kPaneKeepingLine).empty(); }))
        << "nothing said of the panes that were not kept";
    EXPECT_EQ(Text(kPaneKeepingLine).rfind("The panes could not be kept: ", 0), 0u) << Text(kPaneKeepingLine);
    // What was in the way went aside with the older panes: the next change is kept.
    Find<wxTextCtrl>(kResultPane)->AppendText("mode: command\r\n");
    // The next change is kept: the message clears and the path holds a regular file again.
    EXPECT_TRUE(RunEventLoopUntil([&] { return Text(kPaneKeepingLine).empty(); })) << Text(kPaneKeepingLine);
    EXPECT_TRUE(fs::is_regular_file(kept));
}

} // namespace

namespace {

TEST_F(PluginFileTest, ANameTheFileHoldsTwiceIsNotGuessedAt)
{
    WriteAll(file, "[Key0163]\r\na: 1\r\n\r\n[Key0163]\r\na: 2\r\n");
    OpenWith(file.string());
    Find<wxTextCtrl>(kRemarksPane)->SetValue("");
    ComposeKey(163);
    EXPECT_EQ(Text(kKeyBindingLine).rfind("[Key0163] is in plugin.ini more than once (lines 1 and 4)", 0), 0u)
        << Text(kKeyBindingLine);
    // No confirmation comes, and the file is left exactly as written.
    EXPECT_TRUE(Write({wxID_OK}).empty());
    EXPECT_NE(Text(kIniFileLine).find("Nothing to write: [Key0163] is in plugin.ini twice: lines 1 and 4"),
              std::string::npos)
        << Text(kIniFileLine);
    EXPECT_EQ(ReadAll(file), "[Key0163]\r\na: 1\r\n\r\n[Key0163]\r\na: 2\r\n");
}

} // namespace
