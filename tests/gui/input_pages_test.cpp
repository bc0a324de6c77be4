// The NumCtrls and Axes pages: calibration, captures, index and centre
// fields, the axis highlight and the "[Inp%s]" / "[Axis %s]" sections.

#include "dialog_fixture.h"

#include <wx/notebook.h>
#include <wx/settings.h>

#include <clocale>

namespace {

// The calibration grid of each page, in the order of its cells.
struct PageControls {
    // Both pages' controls are reached through these members, so one helper drives either page.
    ControlId deviceMax, simMax, deviceCenter, simMin, deviceMin, hasCenter, centreButton, maxButton,
        minButton, index, datarefType, dataref, add;
};
const PageControls kInput = {
    kInputDeviceMaxField,   kInputSimMaxField,      kInputDeviceCenterField,   kInputSimMinField,
    kInputDeviceMinField,   kInputHasCenterBox,     kInputCaptureCenterButton, kInputCaptureMaxButton,
    kInputCaptureMinButton, kInputIndexField,       kInputDatarefTypeChoice,   kInputDatarefField,
    kAddInputSectionButton};
const PageControls kAxis = {
    kAxisDeviceMaxField,   kAxisSimMaxField,   kAxisDeviceCenterField,   kAxisSimMinField,
    kAxisDeviceMinField,   kAxisHasCenterBox,  kAxisCaptureCenterButton, kAxisCaptureMaxButton,
    kAxisCaptureMinButton, kAxisIndexField,    kAxisDatarefTypeChoice,   kAxisDatarefField,
    kAddAxisSectionButton};

// Initializer order is DevMax, DevCenter, DevMin, SimMax, SimMin, HasCenter. For example, {"1023",
// "512", "1", "1", "-1", true} gives DevMin 1 and SimMin -1.
struct Calibration {
    const char *deviceMax, *deviceCenter, *deviceMin, *simMax, *simMin;
    bool hasCenter;
};

class InputPagesTest : public DialogTest {
protected:
    // Both pages are shown so that the controls of both exist before any test touches them.
    void SetUp() override
    {
        DialogTest::SetUp();
        ShowPage(Page::NumCtrls);
        ShowPage(Page::Axes);
        SetText(kRemarksPane, "");
    }

    void Calibrate(const PageControls& page, const Calibration& c) const
    {
        SetText(page.deviceMax, c.deviceMax);
        SetText(page.deviceCenter, c.deviceCenter);
        SetText(page.deviceMin, c.deviceMin);
        SetText(page.simMax, c.simMax);
        SetText(page.simMin, c.simMin);
        Check(page.hasCenter, c.hasCenter);
    }

    std::string Add(const PageControls& page) const
    {
        SetText(kResultPane, "");
        Click(page.add);
        return Text(kResultPane);
    }

    // Highlighted means white text on black in a bold font. All three must hold.
    bool IsHighlighted(int axis) const
    {
        auto* field = Find(kAxisValueFields[axis]);
        return field->GetForegroundColour() == *wxWHITE && field->GetBackgroundColour() == *wxBLACK &&
               field->GetFont().GetWeight() == wxFONTWEIGHT_BOLD;
    }
};

} // namespace

// Expected factor is (SimMax - SimMin) / (DevMax - DevMin). Offset is DevMin without a centre and
// DevCenter with one. For example, 2 / (1023 - 1) = 0.00196 with offset 512, and 1 / (0 - 1023) =
// -0.00098 with offset 1023. Small factors get more decimals: 1 / 4095 is written 0.000244 and 1 /
// 65535 is written 0.0000153. An empty field that is needed falls back to factor 1, offset 0.
TEST_F(InputPagesTest, NumCtrlsSectionFromItsCalibration)
{
    SetText(kInputEventIdField, "23");
    SetText(kInput.dataref, "sim/throttle");
    Choose(kInput.datarefType, 2);
    struct Case {
        Calibration calibration;
        const char* factor;
        const char* offset;
    } const cases[] = {
        {{"1024", "x", "0", "1", "0", false}, "    0.00098", "     0"},
        {{"1024", "", "0", "1", "0", false}, "    0.00098", "     0"}, // no centre: DevCenter is not needed
        {{"1024", "", "0", "1", "0", true}, "    1.00000", "     0"},  // an empty field: no calibration
        {{"1024", "300", "0", "1", "", true}, "    1.00000", "     0"},
        {{"1023", "512", "1", "1", "-1", true}, "    0.00196", "   512"},
        {{"0", "-", "1023", "1", "0", false}, "   -0.00098", "  1023"},
        {{"4095", "", "0", "1", "0", false}, "   0.000244", "     0"},
        {{"65535", "", "0", "1", "0", false}, "  0.0000153", "     0"},
        {{"65535", "", "0", "1", "0", true}, "    1.00000", "     0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        Calibrate(kInput, c.calibration);
        EXPECT_EQ(Escaped(Add(kInput)),
                  Escaped(std::string("[Inp23]\r\nmode: input\r\ndataref: sim/throttle\r\ntype: float\r\n"
                                      "factor: ") +
                          c.factor + "\r\noffset: " + c.offset + "\r\n\r\n"));
    }
}

// Same arithmetic as the NumCtrls page. For example, 40 / (900 - 100) = 0.05 with offset 100, and
// with a centre, 2 / 65535 = 0.0000305 with offset 32768.
TEST_F(InputPagesTest, AxesSectionFromItsCalibration)
{
    SetText(kAxisSectionField, "ROLL");
    SetText(kAxis.dataref, "sim/roll");
    Choose(kAxisChoice, 3);
    struct Case {
        Calibration calibration;
        const char* factor;
        const char* offset;
    } const cases[] = {
        {{"1023", "512", "1", "1", "-1", true}, "    0.00196", "   512"},
        {{"900", "", "100", "40", "0", false}, "    0.05000", "   100"},
        {{"0", "", "1023", "1", "0", false}, "   -0.00098", "  1023"},
        {{"65535", "", "0", "1", "0", false}, "  0.0000153", "     0"},
        {{"65535", "32768", "0", "1", "-1", true}, "  0.0000305", " 32768"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        Calibrate(kAxis, c.calibration);
        EXPECT_EQ(Escaped(Add(kAxis)),
                  Escaped(std::string("[Axis ROLL]\r\nmode: input\r\ndataref: sim/roll\r\ntype: int\r\n"
                                      "axis: 3\r\nfactor: ") +
                          c.factor + "\r\noffset: " + c.offset + "\r\n\r\n"));
    }
}

// The remarks bar is one character longer than its "# r" line. Dataref type 0 writes only that
// block and no section.
TEST_F(InputPagesTest, ArrayFormsCarryTheIndexAndEmptyTypeWritesOnlyRemarks)
{
    for (const PageControls* page : {&kInput, &kAxis}) {
        SCOPED_TRACE(page->add);
        Calibrate(*page, {"10", "", "0", "1", "0", false});
        SetText(page->dataref, "sim/arr");
        SetText(page->index, "0");
        Choose(page->datarefType, 3);
        const std::string text = Add(*page);
        EXPECT_NE(text.find("\r\nmode: input\r\narray: sim/arr\r\nindex: 0\r\ntype: int\r\n"),
                  std::string::npos)
            << Escaped(text);

        SetText(kRemarksPane, "r");
        Choose(page->datarefType, 0);
        EXPECT_EQ(Escaped(Add(*page)), Escaped("####\r\n# r\r\n####\r\n"));
        SetText(kRemarksPane, "");
    }
}

// The locale is saved as a std::string because the next setlocale call may overwrite the returned
// buffer. It is restored before the check so that later tests run under the old locale. The factor
// 0.5 / (100 - 0) = 0.005 must still be written with a point.
TEST_F(InputPagesTest, FactorAndOffsetKeepAPointUnderACommaLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup makes this locale";
    SetText(kAxisSectionField, "A");
    Calibrate(kAxis, {"100", "", "0", "0.5", "0", false});
    const std::string text = Add(kAxis);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(text.find("factor:     0.00500\r\noffset:      0\r\n"), std::string::npos) << Escaped(text);
}

// The line under each grid as the user fills it in: nothing before there is
// anything to judge, then what "Add" composes or why it composes nothing.
TEST_F(InputPagesTest, TheLineUnderTheGridSaysWhatTheSectionGets)
{
    // Each step's line is checked, and the step is also composed with "Add". The preview uses the
    // factor as written: with DevMax 65535, 65535 × 0.0000153 = 1.003. With centre 32768, (0 -
    // 32768) × 0.0000153 = -0.501. With SimMin -1, the factor 0.0000305 gives -0.999. Equal SimMax
    // and SimMin with a centre still compose a section, with factor 0.
    const std::string fallback = ": the section gets factor 1, offset 0";
    const std::string equalDevice = "DeviceMax equals DeviceMin: no factor can be computed";
    const std::string arrow = "\u2192";
    struct Step {
        ControlId control; // a field, "Has center" or "Add"
        const char* text;  // the field's new text; "1" or "" for the box
        std::string line;
        bool reason; // the line is also the tooltip of "Add", which composes nothing
    };
    struct Page {
        const PageControls& controls;
        ControlId line;
        std::vector<Step> steps;
    } const pages[] = {
        {kInput,
         kInputCalibrationProblem,
         {
             {kInput.add, "", "DeviceMax is empty" + fallback, false},
             {kInput.deviceMax, "65535", "SimMax is empty" + fallback, false},
             {kInput.deviceMin, "0", "SimMax is empty" + fallback, false},
             {kInput.simMax, "1", "SimMin is empty" + fallback, false},
             {kInput.simMin, "0", "0 " + arrow + " 0.000, 65535 " + arrow + " 1.003", false},
             {kInput.hasCenter, "1", "DevCenter is empty" + fallback, false},
             {kInput.deviceCenter, "32768",
              "0 " + arrow + " -0.501, 32768 " + arrow + " 0.000, 65535 " + arrow + " 0.501", false},
             {kInput.simMin, "-1",
              "0 " + arrow + " -0.999, 32768 " + arrow + " 0.000, 65535 " + arrow + " 0.999", false},
             {kInput.simMin, "1", "The section gets factor 0: every reading gives 0.000", false},
             {kInput.hasCenter, "", "SimMax equals SimMin: no offset can be computed without a center", true},
             {kInput.deviceMin, "65535", equalDevice, true},
             {kInput.deviceMin, "", "DeviceMin is empty" + fallback, false},
         }},
        {kAxis,
         kAxisCalibrationProblem,
         {
             {kAxis.simMax, "1", equalDevice, true}, // typed before "Add"
             {kAxis.deviceMax, "65535", "0 " + arrow + " 0.000, 65535 " + arrow + " 1.003", false},
             {kAxis.simMax, "", "SimMax equals SimMin: no offset can be computed without a center", true},
         }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.controls.add);
        // Before any step, the line and the "Add" tooltip are empty. On the NumCtrls page, the
        // line first appears only after the first "Add".
        EXPECT_EQ(Text(page.line), "");
        EXPECT_EQ(Find(page.controls.add)->GetToolTipText(), "");
        for (const Step& step : page.steps) {
            SCOPED_TRACE(step.line);
            std::string composed;
            // For an "Add" step, the section is composed before the line is checked. For other
            // steps, it is composed after.
            if (step.control == page.controls.add)
                composed = Add(page.controls);
            else if (step.control == page.controls.hasCenter)
                Check(step.control, step.text[0] != '\0');
            else
                SetText(step.control, step.text);
            EXPECT_EQ(Text(page.line), step.line);
            // utf8_string is used because the expected line holds the arrow as UTF-8 bytes.
            EXPECT_EQ(Find(page.controls.add)->GetToolTipText().utf8_string(), step.reason ? step.line : "");
            if (step.control != page.controls.add)
                composed = Add(page.controls);
            // No "factor:" line appears exactly when the line is a reason, so "Add" composed
            // nothing.
            EXPECT_EQ(composed.find("factor:") == std::string::npos, step.reason) << Escaped(composed);
            // Composing does not change the line.
            EXPECT_EQ(Text(page.line), step.line);
        }
    }
}

// Types 3 and 4 enable the index field and types 1 and 2 disable it. Type 0 leaves it as it was:
// enabled after 3, disabled after 2.
TEST_F(InputPagesTest, IndexFieldFollowsTheDatarefType)
{
    for (const PageControls* page : {&kInput, &kAxis}) {
        SCOPED_TRACE(page->add);
        EXPECT_FALSE(Find(page->index)->IsEnabled());
        const struct {
            int type;
            bool enabled;
        } steps[] = {{3, true}, {0, true}, {4, true}, {2, false}, {0, false}, {1, false}};
        for (const auto& step : steps) {
            Choose(page->datarefType, step.type);
            EXPECT_EQ(Find(page->index)->IsEnabled(), step.enabled) << "type " << step.type;
        }
    }
}

// SetSelection sends no selection event, so the index field stays disabled until painting the page
// updates it.
TEST_F(InputPagesTest, NumCtrlsIndexFieldIsAlsoSetWhenThePagePaints)
{
    auto* choice = Find<wxChoice>(kInput.datarefType);
    choice->SetSelection(3); // no selection event
    EXPECT_FALSE(Find(kInput.index)->IsEnabled());
    dialog->Show();
    auto* notebook = Find<wxNotebook>(kNotebook);
    notebook->SetSelection(IndexOf(Page::NumCtrls));
    notebook->GetPage(IndexOf(Page::NumCtrls))->Refresh();
    // until the page has painted on screen
    RunEventLoopUntil([&] { return Find(kInput.index)->IsEnabled(); });
    EXPECT_TRUE(Find(kInput.index)->IsEnabled());
}

// Unchecking disables the centre field but keeps its text, "512".
TEST_F(InputPagesTest, HasCenterEnablesOnlyItsOwnPagesCentrePair)
{
    for (const PageControls* page : {&kInput, &kAxis}) {
        const PageControls* other = page == &kInput ? &kAxis : &kInput;
        SCOPED_TRACE(page->add);
        EXPECT_FALSE(Find(page->deviceCenter)->IsEnabled());
        EXPECT_FALSE(Find(page->centreButton)->IsEnabled());
        SetText(page->deviceCenter, "512");
        Check(page->hasCenter, true);
        EXPECT_TRUE(Find(page->deviceCenter)->IsEnabled());
        EXPECT_TRUE(Find(page->centreButton)->IsEnabled());
        EXPECT_FALSE(Find(other->deviceCenter)->IsEnabled());
        Check(page->hasCenter, false);
        EXPECT_FALSE(Find(page->deviceCenter)->IsEnabled());
        EXPECT_EQ(Text(page->deviceCenter), "512");
    }
}

// The captures copy the reading's text unvalidated: an empty reading gives an empty field, and
// "abc" is copied as is. On the Axes page, the text comes from the value field of the chosen axis.
TEST_F(InputPagesTest, CapturesCopyTheReadingUnchanged)
{
    SetText(kInputCurrentValueField, "837");
    Click(kInput.maxButton);
    Click(kInput.centreButton);
    SetText(kInputCurrentValueField, "");
    Click(kInput.minButton);
    EXPECT_EQ(Text(kInput.deviceMax), "837");
    EXPECT_EQ(Text(kInput.deviceCenter), "837");
    EXPECT_EQ(Text(kInput.deviceMin), "");

    Choose(kAxisChoice, 5);
    Click(kAxis.maxButton);
    EXPECT_EQ(Text(kAxis.deviceMax), "12345");
    SetText(kAxisValueFields[5], "abc");
    Click(kAxis.minButton);
    Click(kAxis.centreButton);
    EXPECT_EQ(Text(kAxis.deviceMin), "abc");
    EXPECT_EQ(Text(kAxis.deviceCenter), "abc");
}

// Axis 0 is chosen at start, and exactly one of the 16 fields is highlighted. The others keep the
// same colours as the dataref field.
TEST_F(InputPagesTest, ChosenAxisIsHighlighted)
{
    EXPECT_EQ(Find<wxChoice>(kAxisChoice)->GetSelection(), 0);
    for (int axis = 0; axis < 16; ++axis)
        EXPECT_EQ(IsHighlighted(axis), axis == 0) << axis;
    Choose(kAxisChoice, 5);
    for (int axis = 0; axis < 16; ++axis)
        EXPECT_EQ(IsHighlighted(axis), axis == 5) << axis;
    auto* dataref = Find(kAxis.dataref);
    EXPECT_EQ(Find(kAxisValueFields[0])->GetForegroundColour(), dataref->GetForegroundColour());
    EXPECT_EQ(Find(kAxisValueFields[0])->GetBackgroundColour(), dataref->GetBackgroundColour());
}
