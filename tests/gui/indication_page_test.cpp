// The Indication page: field mask, "[IND %s]" sections and the presets.

#include "dialog_fixture.h"

namespace {

// The controls of the field mask, bit 0 first.
const ControlId kMaskFields[] = {kUnitField,   kPositionField, kLengthField,      kFactorField,
                                 kOffsetField, kMaskField,     kLeadingZeroesBox, kIndicationIndexField};

// Fixture for the Indication page; each test starts with the page shown and the remarks pane
// empty.
class IndicationPageTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ShowPage(Page::Indication);
        // With remarks set, "Add" puts a block of '#' lines before the section (see
        // EmptyEntriesAppendNothingNotEvenRemarks), so clearing them keeps the expected strings
        // exact.
        SetText(kRemarksPane, "");
    }

    // Returns one character per field in kMaskFields order, '1' where the field is enabled. For
    // example, "11111010" means every field except Mask and the index field is enabled.
    std::string Enabled() const
    {
        std::string bits;
        for (ControlId field : kMaskFields)
            bits += Find(field)->IsEnabled() ? '1' : '0';
        return bits;
    }

    // Clearing the result pane first makes the return value only the text that this one click
    // appended.
    std::string Add() const
    {
        SetText(kResultPane, "");
        Click(kAddIndicationSectionButton);
        return Text(kResultPane);
    }
};

} // namespace

// Each case sets both choices, so the result never depends on the previous case. {2, 1} enables
// only Position and Mask, and {2, 4} enables the index field as well.
TEST_F(IndicationPageTest, FieldMaskFollowsBothChoices)
{
    EXPECT_EQ(Enabled(), "11111010"); // numeric, Dataref int
    struct Case {
        int indication, dataref;
        const char* enabled;
    } const cases[] = {
        {2, 1, "01000100"}, {2, 4, "01000101"}, {1, 3, "11111011"}, {0, 2, "00000000"},
        {0, 4, "00000001"}, {1, 0, "11111010"}, {2, 0, "01000100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.indication << "/" << c.dataref);
        Choose(kIndicationTypeChoice, c.indication);
        Choose(kIndicationDatarefTypeChoice, c.dataref);
        EXPECT_EQ(Enabled(), c.enabled);
    }
}

// A factor of "x" is still written, as "factor: 0". Factor and offset lines appear only once their
// fields are filled, and "options: 1" appears only while the leading-zeroes box is checked.
TEST_F(IndicationPageTest, NumericSectionsWithAndWithoutOptionalLines)
{
    SetText(kIndicationSectionField, "ALT");
    SetText(kIndicationDatarefField, "sim/alt");
    SetText(kUnitField, "2");
    SetText(kPositionField, "0");
    SetText(kLengthField, "5");
    SetText(kIndicationIndexField, "7");
    SetText(kMaskField, "9"); // a mask is not written for numeric indicators
    Choose(kIndicationDatarefTypeChoice, 2);
    const std::string head = "[IND ALT]\r\nmode: datarefPoll\r\ndataref: sim/alt\r\ntype: float\r\n"
                             "devadr: 2\r\npos: 0\r\nlen: 5\r\n";
    EXPECT_EQ(Escaped(Add()), Escaped(head + "\r\n"));

    SetText(kFactorField, "10");
    Check(kLeadingZeroesBox, true);
    EXPECT_EQ(Escaped(Add()), Escaped(head + "factor: 10\r\noptions: 1\r\n\r\n"));

    SetText(kFactorField, "x");
    SetText(kOffsetField, "-3");
    Check(kLeadingZeroesBox, false);
    EXPECT_EQ(Escaped(Add()), Escaped(head + "factor: 0\r\noffset: -3\r\n\r\n"));

    // Dataref type 3 replaces "dataref:" with "array:", adds "index:" from the index field, and
    // writes "type: int".
    Choose(kIndicationDatarefTypeChoice, 3);
    EXPECT_EQ(Escaped(Add()),
              Escaped("[IND ALT]\r\nmode: datarefPoll\r\narray: sim/alt\r\nindex: 7\r\ntype: int\r\n"
                      "devadr: 2\r\npos: 0\r\nlen: 5\r\nfactor: 0\r\noffset: -3\r\n\r\n"));
}

// Discrete sections write "pos" but no devadr, len, factor or options. "mask" is written only when
// the mask field is non-empty.
TEST_F(IndicationPageTest, DiscreteSectionsWithAndWithoutMask)
{
    SetText(kIndicationSectionField, "GEAR");
    SetText(kIndicationDatarefField, "sim/gear");
    SetText(kIndicationIndexField, "3");
    SetText(kPositionField, "17");
    SetText(kFactorField, "10"); // factor and offset belong to numeric indicators
    Check(kLeadingZeroesBox, true);
    Choose(kIndicationTypeChoice, 2);
    Choose(kIndicationDatarefTypeChoice, 3);
    const std::string array =
        "[IND GEAR]\r\nmode: datarefPoll\r\narray: sim/gear\r\nindex: 3\r\ntype: int\r\npos: 17\r\n";
    EXPECT_EQ(Escaped(Add()), Escaped(array + "\r\n"));
    SetText(kMaskField, "4");
    EXPECT_EQ(Escaped(Add()), Escaped(array + "mask: 4\r\n\r\n"));
    Choose(kIndicationDatarefTypeChoice, 1);
    EXPECT_EQ(Escaped(Add()),
              Escaped("[IND GEAR]\r\nmode: datarefPoll\r\ndataref: sim/gear\r\ntype: int\r\n"
                      "pos: 17\r\nmask: 4\r\n\r\n"));
}

// A zero indication type or a zero dataref type makes "Add" append nothing, even with remarks set.
// Once both are non-zero, the remarks block comes first.
TEST_F(IndicationPageTest, EmptyEntriesAppendNothingNotEvenRemarks)
{
    SetText(kRemarksPane, "remark");
    Choose(kIndicationTypeChoice, 0);
    EXPECT_EQ(Add(), "");
    Choose(kIndicationTypeChoice, 1);
    Choose(kIndicationDatarefTypeChoice, 0);
    EXPECT_EQ(Add(), "");
    Choose(kIndicationDatarefTypeChoice, 1);
    EXPECT_EQ(Add().substr(0, 11), "#########\r\n");
}

TEST_F(IndicationPageTest, PresetButtonsReplaceTheTestData)
{
    EXPECT_EQ(Text(kTestDataField), "0");
    const char* values[] = {"1234", "8.8.8", "-"};
    for (int i = 0; i < 3; ++i)
        SetText(kPresetFields[i], values[i]);
    int changes = 0;
    // Bound only after the preset fields are filled, so only the three clicks are counted. Skip
    // lets the control's own handling go on.
    Find(kTestDataField)->Bind(wxEVT_TEXT, [&changes](wxCommandEvent& e) { ++changes; e.Skip(); });
    for (int i = 0; i < 3; ++i) {
        Click(kPresetButtons[i]);
        EXPECT_EQ(Text(kTestDataField), values[i]);
    }
    EXPECT_EQ(changes, 3);
    // An empty preset still replaces the test data, which clears it.
    SetText(kPresetFields[1], "");
    Click(kPresetButtons[1]);
    EXPECT_EQ(Text(kTestDataField), "");
}
