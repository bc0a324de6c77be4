// The DiscrCtrls page: enabled fields and "[Key%04d]" sections for every
// control type and dataref type.

#include "dialog_fixture.h"
#include "output_capture.h"

#include <set>
#include <vector>

namespace {

// The eight fields whose enabled state every expectation covers. A field not named in an expected
// list must be disabled. The event id field is not among them.
const std::vector<ControlId> kAllFields = {kControlNameField,  kCommand1Field, kValue0Field, kValue1Field,
                                           kControlIndexField, kMinField,      kMaxField,    kIncrementField};

// The sections for key 163, name sim/x, command_1 sim/y, 0: 10, 1: 11,
// index 4, min -5, max +7, increment 2.
const std::string kCommand = "[Key0163]\r\nmode: command\r\ncommand: sim/x\r\n\r\n";
// In the toggle form, the name field gives command_0 and the second command field gives command_1.
const std::string kToggle =
    "[Key0163]\r\nmode: command-toggle\r\ncommand_0: sim/x\r\ncommand_1: sim/y\r\n\r\n";

// The on/off form for dataref types. An array form writes "array" and "index: 4" in place of
// "dataref", followed by both values 0 and 1.
std::string OnOff(const char* type, bool array)
{
    return std::string("[Key0163]\r\nmode: dataref\r\n") +
           (array ? "array: sim/x\r\nindex: 4\r\n" : "dataref: sim/x\r\n") + "type: " + type +
           "\r\n0: 10\r\n1: 11\r\n\r\n";
}

// The rotary position form: like OnOff but with only value 1.
std::string Position(const char* type, bool array)
{
    return std::string("[Key0163]\r\nmode: dataref\r\n") +
           (array ? "array: sim/x\r\nindex: 4\r\n" : "dataref: sim/x\r\n") + "type: " + type +
           "\r\n1: 11\r\n\r\n";
}

// The range form: "loop" for the cyclic button, "dataref" for the encoder. The "+7" typed in
// FillFields is written as 7.
std::string Range(const char* mode, const char* type, bool array)
{
    return std::string("[Key0163]\r\nmode: ") + mode + "\r\n" +
           (array ? "array: sim/x\r\nindex: 4\r\n" : "dataref: sim/x\r\n") + "type: " + type +
           "\r\nmin: -5\r\nmax: 7\r\nincrement: 2\r\n\r\n";
}

// controlType and datarefType are choice indexes. An empty section means Add leaves the cleared
// result pane empty.
struct Combination {
    int controlType, datarefType;
    std::string section;
    std::vector<ControlId> enabled;
};

std::vector<Combination> AllCombinations()
{
    const std::vector<ControlId> none;
    const std::vector<ControlId> name = {kControlNameField};
    const std::vector<ControlId> onOff = {kControlNameField, kValue0Field, kValue1Field};
    const std::vector<ControlId> onOffArray = {kControlNameField, kControlIndexField, kValue0Field,
                                               kValue1Field};
    const std::vector<ControlId> position = {kControlNameField, kValue1Field};
    const std::vector<ControlId> positionArray = {kControlNameField, kControlIndexField, kValue1Field};
    const std::vector<ControlId> range = {kControlNameField, kMinField, kMaxField, kIncrementField};
    const std::vector<ControlId> rangeArray = {kControlNameField, kControlIndexField, kMinField, kMaxField,
                                               kIncrementField};

    // Index 0 in either choice enables nothing and adds nothing. The pair (0, 0) is listed once,
    // from the first loop.
    std::vector<Combination> all;
    for (int d = 0; d < 6; ++d)
        all.push_back({0, d, "", none});
    for (int c = 1; c < 6; ++c)
        all.push_back({c, 0, "", none});
    // Button
    all.push_back({1, 1, kCommand, name});
    all.push_back({1, 2, OnOff("int", false), onOff});
    all.push_back({1, 3, OnOff("float", false), onOff});
    all.push_back({1, 4, OnOff("int", true), onOffArray});
    all.push_back({1, 5, OnOff("float", true), onOffArray});
    // Cyclic button
    all.push_back({2, 1, "", none});
    all.push_back({2, 2, Range("loop", "int", false), range});
    all.push_back({2, 3, Range("loop", "float", false), range});
    all.push_back({2, 4, Range("loop", "int", true), rangeArray});
    all.push_back({2, 5, Range("loop", "float", true), rangeArray});
    // Toggle switch
    all.push_back({3, 1, kToggle, {kControlNameField, kCommand1Field}});
    all.push_back({3, 2, OnOff("int", false), onOff});
    all.push_back({3, 3, OnOff("float", false), onOff});
    all.push_back({3, 4, OnOff("int", true), onOffArray});
    all.push_back({3, 5, OnOff("float", true), onOffArray});
    // Rotary switch position
    all.push_back({4, 1, kCommand, name});
    all.push_back({4, 2, Position("int", false), position});
    all.push_back({4, 3, Position("float", false), position});
    all.push_back({4, 4, Position("int", true), positionArray});
    all.push_back({4, 5, Position("float", true), positionArray});
    // Encoder
    all.push_back({5, 1, kCommand, name});
    all.push_back({5, 2, Range("dataref", "int", false), range});
    all.push_back({5, 3, Range("dataref", "float", false), range});
    all.push_back({5, 4, Range("dataref", "int", true), rangeArray});
    all.push_back({5, 5, Range("dataref", "float", true), rangeArray});
    return all;
}

class ControlPageTest : public DialogTest {
protected:
    // These are the texts the expected sections above were built from.
    void FillFields() const
    {
        SetText(kEventIdField, "163");
        SetText(kControlNameField, "sim/x");
        SetText(kCommand1Field, "sim/y");
        SetText(kValue0Field, "10");
        SetText(kValue1Field, "11");
        SetText(kControlIndexField, "4");
        SetText(kMinField, "-5");
        SetText(kMaxField, "+7");
        SetText(kIncrementField, "2");
    }

    // The control type is chosen first, then the dataref type.
    void Select(int controlType, int datarefType) const
    {
        Choose(kControlTypeChoice, controlType);
        Choose(kControlDatarefTypeChoice, datarefType);
    }

    void ExpectEnabled(const std::vector<ControlId>& enabled) const
    {
        // A set built from the expected list, so each field is simply checked for membership.
        const std::set<ControlId> on(enabled.begin(), enabled.end());
        for (ControlId field : kAllFields)
            EXPECT_EQ(Find(field)->IsEnabled(), on.count(field) == 1) << NameOf(field);
    }
};

} // namespace

TEST_F(ControlPageTest, EveryCombinationEnablesItsFieldsAndAppendsItsSection)
{
    // The remarks pane is emptied once, and the result pane before each combination, so each
    // result holds exactly one section.
    SetText(kRemarksPane, ""); // no remarks block, only the section
    FillFields();
    for (const Combination& c : AllCombinations()) {
        SCOPED_TRACE(testing::Message() << "control type " << c.controlType << ", dataref type "
                                        << c.datarefType);
        SetText(kResultPane, "");
        Select(c.controlType, c.datarefType);
        ExpectEnabled(c.enabled);
        Click(kAddControlSectionButton);
        EXPECT_EQ(Escaped(Text(kResultPane)), Escaped(c.section));
    }
}

TEST_F(ControlPageTest, StartsWithButtonAndCommandAndOnlyTheNameEnabled)
{
    // Both choices start at index 1: Button with command. That combination enables only the name
    // field.
    EXPECT_EQ(Find<wxChoice>(kControlTypeChoice)->GetSelection(), 1);
    EXPECT_EQ(Find<wxChoice>(kControlDatarefTypeChoice)->GetSelection(), 1);
    ExpectEnabled({kControlNameField});
}

TEST_F(ControlPageTest, SwitchingTypesKeepsTheTextsOfDisabledFields)
{
    // The encoder with an int dataref enables the min field. After switching to Button, min is
    // disabled but keeps its text.
    Select(5, 2);
    SetText(kMinField, "1");
    Select(1, 2);
    ExpectEnabled({kControlNameField, kValue0Field, kValue1Field});
    EXPECT_EQ(Text(kMinField), "1");
}

TEST_F(ControlPageTest, ToggleSectionLogsItsSecondCommand)
{
    FillFields();
    Select(3, 1);
    const std::string printed = CaptureOutput([this] { Click(kAddControlSectionButton); });
    // Only the toggle's command pair prints its second command. The Button with command that
    // follows prints nothing.
    EXPECT_EQ(printed, "command_1: sim/y\n");
    EXPECT_EQ(CaptureOutput([this] { Select(1, 1); Click(kAddControlSectionButton); }), "");
}

TEST_F(ControlPageTest, KeyNumberIsReadFromTheWholeField)
{
    // Any field text that is not a whole number in range gives 0: a trailing space, hex, letters
    // or overflow. The header is zero-padded to four characters, the sign included, as "-001"
    // shows. Longer numbers such as 12345 are not cut.
    struct Case {
        const char* field;
        const char* header;
    } const cases[] = {
        {"", "[Key0000]"},    {"12 ", "[Key0000]"}, {"0x1F", "[Key0000]"}, {"abc", "[Key0000]"},
        {"12345", "[Key12345]"}, {"-1", "[Key-001]"}, {"+7", "[Key0007]"},
        {"99999999999", "[Key0000]"},
    };
    SetText(kRemarksPane, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        SetText(kResultPane, "");
        SetText(kEventIdField, c.field);
        Click(kAddControlSectionButton);
        // The header is the text before the first "\r".
        EXPECT_EQ(Text(kResultPane).substr(0, Text(kResultPane).find('\r')), c.header);
    }
}

TEST_F(ControlPageTest, NamesAreInsertedLiterallyEvenWithFormatCharacters)
{
    SetText(kRemarksPane, "");
    SetText(kEventIdField, "1");
    // The printf-style sequences must show up in the section unchanged.
    SetText(kControlNameField, "sim/%s%d%%n");
    Click(kAddControlSectionButton);
    EXPECT_EQ(Escaped(Text(kResultPane)),
              Escaped("[Key0001]\r\nmode: command\r\ncommand: sim/%s%d%%n\r\n\r\n"));
}
