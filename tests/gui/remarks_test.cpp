// The remarks block in front of every section, and how sections collect in
// the result pane.

#include "dialog_fixture.h"

namespace {

// Checks the remarks block the dialog writes in front of every section it adds to the result pane.
// The block is framed by rows of '#' three wider than the longest remark line, and it is left out
// when the remarks hold no text. Each test types remarks, adds one button-command section through
// the fixture helper, and compares the escaped pane text.
const std::string kButtonCommand = "[Key0012]\r\nmode: command\r\ncommand: sim/beacon\r\n\r\n";

class RemarksTest : public DialogTest {
protected:
    // Event id 12 shows up zero-padded as "[Key0012]" in kButtonCommand.
    void AddButtonCommand() const
    {
        SetText(kEventIdField, "12");
        SetText(kControlNameField, "sim/beacon");
        Click(kAddControlSectionButton);
    }
};

} // namespace

// The width is the longest line plus three, so "a\nbcd" gives 3 + 3 = 6 and the 42-character
// default remark gives 45.
TEST_F(RemarksTest, BlockFollowsTheLongestRemarkLine)
{
    struct Case {
        const char* remarks;
        std::string block;
    } const cases[] = {
        {"Some comment (remove all to omit comments)",
         std::string(45, '#') + "\r\n# Some comment (remove all to omit comments)\r\n" +
             std::string(45, '#') + "\r\n"},
        {"", ""},
        {"\n", ""},
        {"a\nbcd", "######\r\n# a\r\n# bcd\r\n######\r\n"},
        {"0123456789", "#############\r\n# 0123456789\r\n#############\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Escaped(c.remarks));
        SetText(kResultPane, "");
        SetText(kRemarksPane, c.remarks);
        AddButtonCommand();
        EXPECT_EQ(Escaped(Text(kResultPane)), Escaped(c.block + kButtonCommand));
        EXPECT_EQ(Text(kRemarksPane), c.remarks); // the remarks stay as typed
    }
}

// Text the user typed into the result pane stays put, and the next section with its own remarks
// block is appended after it.
TEST_F(RemarksTest, SectionsAppendAfterWhatTheUserTyped)
{
    SetText(kRemarksPane, "x");
    const std::string block = "####\r\n# x\r\n####\r\n";
    AddButtonCommand();
    Find<wxTextCtrl>(kResultPane)->AppendText("my note\n");
    AddButtonCommand();
    EXPECT_EQ(Escaped(Text(kResultPane)),
              Escaped(block + kButtonCommand + "my note\n" + block + kButtonCommand));
}

TEST_F(RemarksTest, TextsPassThroughTheUsersCharacterSet)
{
    // The locale is saved so that it can be restored at the end, before the last check runs.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    SetText(kRemarksPane, "");
    SetText(kEventIdField, "1");
    SetText(kControlNameField, "sim/H\xc3\xb6he");

    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    Click(kAddControlSectionButton);
    EXPECT_EQ(Text(kResultPane), "[Key0001]\r\nmode: command\r\ncommand: sim/H\xc3\xb6he\r\n\r\n");

    // A text the character set cannot hold counts as empty.
    SetText(kResultPane, "");
    // The "C" locale cannot hold the UTF-8 bytes of the name, so the command comes out empty.
    std::setlocale(LC_CTYPE, "C");
    Click(kAddControlSectionButton);
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(Text(kResultPane), "[Key0001]\r\nmode: command\r\ncommand: \r\n\r\n");
}
