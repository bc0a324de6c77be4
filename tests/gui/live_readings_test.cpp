// The NumCtrls page's live readings: its fields, the gauge, the sweep, and
// calibrations that give no section on both analog pages.

#include "dialog_fixture.h"
#include "output_capture.h"
#include "sections/section_text.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// A reading of input `eventId` in the board's 7-character form.
std::string ReadingMessage(int eventId, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "{1%02X%04X}", eventId, value);
    return text;
}

class LiveReadingsTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        DialogInspector::LinkTimer(*dialog).Stop();
        ShowPage(Page::NumCtrls);
    }

    // The three fields the readings write, in the order body, identifier, value.
    std::vector<std::string> ReadingFields() const
    {
        return {Text(kInputEventBodyField), Text(kInputEventIdField), Text(kInputCurrentValueField)};
    }

    std::string GaugeSpeech() const
    {
        AtkObject* gauge = gtk_widget_get_accessible(Find(kReadingGauge)->GetHandle());
        const char* description = atk_object_get_description(gauge);
        return description ? description : "";
    }

    void Calibrate(const char* deviceMax, const char* deviceMin, const char* simMax, const char* simMin) const
    {
        SetText(kInputDeviceMaxField, deviceMax);
        SetText(kInputDeviceMinField, deviceMin);
        SetText(kInputSimMaxField, simMax);
        SetText(kInputSimMinField, simMin);
    }
};

} // namespace

TEST_F(LiveReadingsTest, FieldsFollowTheReadingsOfTheInputTheFilterLetsThrough)
{
    struct Case {
        const char* filter;
        std::string bytes;
        std::vector<std::string> shown; // body, identifier, value
    } const cases[] = {
        {"", "{1A3F00D}", {"{1A3F00D}", "163", "61453"}},
        {"", "{1A3F00D}{2A40010}", {"{2A40010}", "164", "16"}}, // the last of a block
        {"", "{1123FFFF}", {"{1123FFFF}", "291", "65535"}},     // the 8-character form
        {" 163 ", "{1A40010}{1A30002}{1A40011}", {"{1A30002}", "163", "2"}},
        {"163", "{1A40010}", {"", "", ""}},
        {"x", "{1A3F00D}", {"", "", ""}}, // a filter that is no number lets nothing through
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TearDown();
        SetUp();
        SetText(kInputEventFilterField, c.filter);
        Receive(c.bytes);
        EXPECT_EQ(ReadingFields(), c.shown);
    }
}

TEST_F(LiveReadingsTest, ShortFormsOtherKindsAndOtherPagesLeaveTheFieldsAlone)
{
    Receive("{1A3}{1A31}{FA3F00D}{AA3F00D}{F01}!");
    EXPECT_EQ(ReadingFields(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(Text(kDeviceField), "1"); // the detect response still reaches the Device field

    for (const Page page : {Page::DiscrCtrls, Page::Indication, Page::Axes}) {
        ShowPage(page);
        Receive("{1A3F00D}");
        EXPECT_EQ(ReadingFields(), (std::vector<std::string>{"", "", ""}));
    }
    // On DiscrCtrls the same message is a control event, as it always was.
    EXPECT_EQ(Text(kEventBodyField), "{1A3F00D}");
    EXPECT_EQ(Text(kEventIdField), "163");
}

TEST_F(LiveReadingsTest, ReadingsOnNumCtrlsLeaveDiscrCtrlsAndTheConsoleAlone)
{
    OutputCapture console;
    Receive("{1A3F00D}");
    EXPECT_EQ(ReadingFields()[2], "61453");
    EXPECT_EQ(Text(kEventBodyField), "");
    EXPECT_EQ(Text(kEventIdField), "");
    EXPECT_EQ(console.Text(), "");
}

TEST_F(LiveReadingsTest, TheGaugeSpeaksTheReadingAndTheSimulatorValueThatAddComposes)
{
    SetText(kRemarksPane, "");
    SetText(kInputDatarefField, "sim/lever");
    struct Case {
        const char *deviceMax, *deviceMin, *simMax, *simMin;
        bool hasCenter; // DevCenter stays empty
        std::vector<int> readings;
    } const cases[] = {
        {"60000", "1000", "1", "0", false, {1000, 43981, 60000, 500}},
        {"65535", "0", "1", "0", false, {0, 65535, 32768}},
        {"65535", "0", "", "0", false, {43981}},  // SimMax empty: factor 1, offset 0
        {"65535", "0", "1", "0", true, {43981}}, // DevCenter empty with a centre: the same
    };
    for (const Case& c : cases) {
        Calibrate(c.deviceMax, c.deviceMin, c.simMax, c.simMin);
        Check(kInputHasCenterBox, c.hasCenter);
        for (const int reading : c.readings) {
            SCOPED_TRACE(testing::Message() << c.deviceMax << "/" << c.simMax << (c.hasCenter ? " centre " : " ")
                                            << reading);
            Receive(ReadingMessage(0x31, reading));
            const std::string speech = GaugeSpeech();
            int spokenReading = -1;
            char spokenValue[32] = "";
            ASSERT_EQ(std::sscanf(speech.c_str(), "Reading %d, simulator value %31[^,]", &spokenReading, spokenValue), 2)
                << speech;
            EXPECT_EQ(spokenReading, reading);
            EXPECT_NE(speech.find(", noise \u00b1"), std::string::npos) << speech;

            SetText(kResultPane, "");
            Click(kAddInputSectionButton);
            const std::string text = Text(kResultPane);
            double factor = 0, offset = 0;
            const std::size_t at = text.find("factor:");
            ASSERT_NE(at, std::string::npos) << Escaped(text);
            ASSERT_EQ(std::sscanf(text.c_str() + at, "factor: %lf offset: %lf", &factor, &offset), 2) << Escaped(text);
            char expected[32];
            std::snprintf(expected, sizeof expected, "%.3f", (reading - offset) * factor);
            EXPECT_EQ(std::string(spokenValue), std::string(expected) == "-0.000" ? "0.000" : expected);
        }
    }
}

// "±N" is the input's jitter around its course, not the travel of a moving
// input: a potentiometer swept to and fro by 1600 counts a reading, about as
// the virtual board's default sweep goes, with uniform noise of ±200, says
// about 200 (0.887 x 200 for 95 readings in 100), as the same knob at rest
// does, and the sweep without noise says almost nothing.
TEST_F(LiveReadingsTest, TheGaugeSpeaksTheNoiseAroundTheInputsCourse)
{
    Calibrate("65535", "0", "1", "0");
    struct Case {
        const char* what;
        int eventId; // a new input: the noise of one tells nothing of another's
        int step, noise;
        int lowest, highest;
    } const cases[] = {
        {"a sweep", 0x31, 1600, 0, 0, 1},
        {"a noisy sweep", 0x32, 1600, 200, 150, 210},
        {"a noisy knob at rest", 0x33, 0, 200, 150, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::minstd_rand random(1);
        std::uniform_int_distribution<int> jitter(-c.noise, c.noise);
        std::string readings;
        for (int i = 0; i < 300; ++i) {
            const int leg = i % 80 < 40 ? i % 40 : 40 - i % 40; // up 40 steps, down 40
            readings += ReadingMessage(c.eventId, 1000 + leg * c.step + jitter(random));
        }
        Receive(readings);
        const std::string speech = GaugeSpeech();
        const std::size_t at = speech.find(", noise \u00b1");
        ASSERT_NE(at, std::string::npos) << speech;
        const int noise = std::stoi(speech.substr(at + std::string(", noise \u00b1").size()));
        EXPECT_GE(noise, c.lowest) << speech;
        EXPECT_LE(noise, c.highest) << speech;
    }
}

TEST_F(LiveReadingsTest, SweepTakesTheTravelAndTheCentreWhereTheInputRests)
{
    Check(kInputHasCenterBox, true);
    Toggle(kSweepButton, true);
    // A noisy sweep end to end, then the input let go at its centre.
    std::string travel;
    for (int step = 0; step <= 40; ++step)
        travel += ReadingMessage(0x42, 2000 + step * 1500 + (step % 2 ? 37 : -41));
    Receive(travel);
    EXPECT_EQ(Text(kInputDeviceMinField), "1959"); // the sweep's fields follow while it runs
    EXPECT_EQ(Text(kInputDeviceMaxField), "61959");

    // Only the readings of the last half second tell where it rests.
    const auto swept = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return std::chrono::steady_clock::now() - swept > std::chrono::milliseconds(700); }));
    Receive(ReadingMessage(0x42, 31998) + ReadingMessage(0x42, 32003) + ReadingMessage(0x42, 32001) +
            ReadingMessage(0x42, 31999));
    Toggle(kSweepButton, false);
    EXPECT_EQ(Text(kInputDeviceMinField), "1959");
    EXPECT_EQ(Text(kInputDeviceMaxField), "61959");
    EXPECT_EQ(Text(kInputDeviceCenterField), "32000");

    // Stopped, the fields are the user's again.
    Receive(ReadingMessage(0x42, 65000));
    EXPECT_EQ(Text(kInputDeviceMaxField), "61959");
    SetText(kInputDeviceMaxField, "61000");
    EXPECT_EQ(Text(kInputDeviceMaxField), "61000");
}

TEST_F(LiveReadingsTest, ACalibrationWithoutFiniteNumbersComposesNothingAndSaysWhy)
{
    struct Case {
        ControlId deviceMax, deviceMin, simMax, simMin, add, problem;
        const char *max, *min;
    } const cases[] = {
        {kAxisDeviceMaxField, kAxisDeviceMinField, kAxisSimMaxField, kAxisSimMinField, kAddAxisSectionButton,
         kAxisCalibrationProblem, "", ""}, // empty fields count as 0 on Axes
        {kAxisDeviceMaxField, kAxisDeviceMinField, kAxisSimMaxField, kAxisSimMinField, kAddAxisSectionButton,
         kAxisCalibrationProblem, "5", "5"},
        {kInputDeviceMaxField, kInputDeviceMinField, kInputSimMaxField, kInputSimMinField, kAddInputSectionButton,
         kInputCalibrationProblem, "700", "700"},
    };
    ShowPage(Page::Axes);
    SetText(kAxisSectionField, "ROLL");
    SetText(kAxisDatarefField, "sim/roll");
    SetText(kInputDatarefField, "sim/lever");
    const std::string reason = "DeviceMax equals DeviceMin: no factor can be computed";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.max) + "/" + c.min);
        SetText(c.deviceMax, c.max);
        SetText(c.deviceMin, c.min);
        SetText(c.simMax, c.max[0] ? "1" : "");
        SetText(c.simMin, c.max[0] ? "0" : "");
        SetText(kResultPane, "");
        Click(c.add);
        EXPECT_EQ(Text(kResultPane), "");
        EXPECT_EQ(Text(c.problem), reason);
        EXPECT_EQ(Find(c.add)->GetToolTipText().utf8_string(), reason);

        // A range: the section comes, and the reason gives way to where the
        // section takes the range's ends.
        SetText(c.deviceMax, "5");
        SetText(c.deviceMin, "1");
        SetText(c.simMax, "1");
        SetText(c.simMin, "0");
        Click(c.add);
        EXPECT_NE(Text(kResultPane).find("factor:"), std::string::npos);
        EXPECT_EQ(Text(c.problem), "1 → 0.000, 5 → 1.000");
        EXPECT_EQ(Find(c.add)->GetToolTipText(), "");
    }
}
