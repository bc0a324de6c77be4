// Number reading, formatting, remarks and calibration, without any window.

#include "sections/section_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Leading blanks and one sign are allowed. Anything left over, a hex prefix, a fraction or a value
// outside int32 gives 0, which cannot be told apart from a typed "0".
TEST(ReadInteger, AcceptsOnlyWholeDecimal32BitNumbers)
{
    // The lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int, so negating it would not give an int.
    struct Case {
        const char* text;
        int expected;
    } const cases[] = {
        {"163", 163},       {"-5", -5},           {"+7", 7},           {"  42", 42},
        {"12 ", 0},         {"0x1F", 0},          {"abc", 0},          {"", 0},
        {"12abc", 0},       {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},  {"-2147483649", 0},   {"99999999999999999999", 0},
        {"007", 7},         {"1.5", 0},           {"-", 0},            {"+", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadInteger(c.text), c.expected) << '"' << c.text << '"';
}

// Only a point separates decimals, so "0,5" is rejected even under de_DE, where the C library uses
// a comma; a trailing blank also rejects.
TEST(ReadReal, ReadsAPointWhateverTheLocale)
{
    // The pointer returned by setlocale may be overwritten by the next call, so it is copied into
    // a string before the locale changes.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved ? saved : "C";
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A locale the system lacks is skipped, leaving the test to run in "C" alone.
        if (!std::setlocale(LC_NUMERIC, locale))
            continue;
        SCOPED_TRACE(locale);
        EXPECT_DOUBLE_EQ(ReadReal("0.5"), 0.5);
        EXPECT_DOUBLE_EQ(ReadReal("-1"), -1.0);
        EXPECT_DOUBLE_EQ(ReadReal(" 2.25"), 2.25);
        EXPECT_DOUBLE_EQ(ReadReal("0,5"), 0.0);
        EXPECT_DOUBLE_EQ(ReadReal("1.5 "), 0.0);
        EXPECT_DOUBLE_EQ(ReadReal(""), 0.0);
        EXPECT_DOUBLE_EQ(ReadReal("x"), 0.0);
    }
    // Restoring the saved locale keeps later tests from reading numbers under de_DE.
    std::setlocale(LC_NUMERIC, restore.c_str());
}

// A string argument is inserted as it stands, so its %s, %d and %% survive. -1 under %04d gives
// -001, and doubles keep a point under de_DE.
TEST(FormatSection, InsertsTextLiterallyAndNumbersWithAPoint)
{
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved ? saved : "C";
    // Here a missing locale fails the test instead of skipping it.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup makes this locale";
    EXPECT_EQ(FormatSection("[Key%04d] %s %d%%", {-1, "100%s %d %%", 7}), "[Key-001] 100%s %d %% 7%");
    // 1/1024 = 0.0009765625 rounds to 0.00098, padded to 11 characters, and 512.4 under %6.0f
    // gives three blanks then 512.
    EXPECT_EQ(FormatSection("f: %11.5f o: %6.0f", {1.0 / 1024, 512.4}), "f:     0.00098 o:    512");
    std::setlocale(LC_NUMERIC, restore.c_str());
}

// The expected text comes from snprintf because the C library chooses how infinity and NaN are
// spelled.
TEST(FormatSection, NonFiniteValuesPrintAsTheCLibraryPrintsThem)
{
    const double inf = std::numeric_limits<double>::infinity();
    char expected[64];
    std::snprintf(expected, sizeof expected, "%11.5f|%6.0f", -inf, std::nan(""));
    EXPECT_EQ(FormatSection("%11.5f|%6.0f", {-inf, std::nan("")}), expected);
}

// Each remark gets "# " and CRLF. The rules are three characters longer than the longest remark
// counted in characters, so "a" and "bcd" give 6 and the two-character UTF-8 remark gives 5.
// Remarks that are all empty give no block.
TEST(RemarksBlock, RulesAreThreeLongerThanTheLongestRemark)
{
    struct Case {
        std::vector<std::string> lines;
        std::string expected;
    } const cases[] = {
        {{"Some comment (remove all to omit comments)"},
         std::string(45, '#') + "\r\n# Some comment (remove all to omit comments)\r\n" +
             std::string(45, '#') + "\r\n"},
        {{}, ""},
        {{""}, ""},
        {{"", ""}, ""},
        {{"a", "bcd"}, "######\r\n# a\r\n# bcd\r\n######\r\n"},
        {{"ab", "", "c"}, "#####\r\n# ab\r\n# \r\n# c\r\n#####\r\n"},
        {{"\xc3\xa4\xc3\xb6"}, "#####\r\n# \xc3\xa4\xc3\xb6\r\n#####\r\n"}, // two characters, four bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemarksBlock(c.lines), c.expected);
    // A count of zero or below gives a rule with no characters, only the CRLF.
    EXPECT_EQ(RuleLine('#', 0), "\r\n");
    EXPECT_EQ(RuleLine('#', -3), "\r\n");
}

// The factor is (smax - smin) / (dmax - dmin) and the simulator value is (reading - offset) *
// factor. Without a centre the offset is dmin - smin / factor, so 900/100 onto 40/0 gives 40 / 800
// = 0.05 and offset 100. With a centre the offset is dcen: 2 / 1022 and 512.
TEST(CalibrateAxis, MapsTheDeviceRangeOntoTheSimulatorRange)
{
    struct Case {
        int dmax, dcen, dmin;
        double smax, smin;
        bool center;
        double factor, offset;
    } const cases[] = {
        {1024, 0, 0, 1, 0, false, 1.0 / 1024, 0},
        {1023, 512, 1, 1, -1, true, 2.0 / 1022, 512},
        {900, 0, 100, 40, 0, false, 0.05, 100},
        {0, 0, 1023, 1, 0, false, -1.0 / 1023, 1023},
    };
    for (const auto& c : cases) {
        const Calibration result = CalibrateAxis(c.dmax, c.dcen, c.dmin, c.smax, c.smin, c.center);
        EXPECT_DOUBLE_EQ(result.factor, c.factor);
        EXPECT_NEAR(result.offset, c.offset, 1e-9);
        // With a centre the ends follow the slope from dcen, not SimMax and SimMin, so they are
        // checked only without one.
        if (!c.center) {
            EXPECT_NEAR((c.dmax - result.offset) * result.factor, c.smax, 1e-9);
            EXPECT_NEAR((c.dmin - result.offset) * result.factor, c.smin, 1e-9);
        }
    }
}

TEST(CalibrateAxis, ExtremeReadingsDoNotOverflow)
{
    // The span INT32_MAX - INT32_MIN = 4294967295 is formed without int overflow, keeping the
    // factor positive.
    const Calibration wide = CalibrateAxis(INT32_MAX, 0, INT32_MIN, 1, 0, false);
    EXPECT_GT(wide.factor, 0.0);
    EXPECT_DOUBLE_EQ(wide.factor, 1.0 / 4294967295.0);

    // Equal device ends divide by zero: a non-zero sim span gives infinity, and a zero span gives
    // 0/0, which is NaN.
    const Calibration flat = CalibrateAxis(5, 0, 5, 1, 0, false);
    EXPECT_TRUE(std::isinf(flat.factor));
    EXPECT_TRUE(std::isnan(CalibrateAxis(5, 0, 5, 1, 1, false).factor));
}

// The arguments follow the field order DeviceMax, DevCenter, DeviceMin, SimMax, SimMin; the centre
// flag defaults to off.
CalibrationFields Fields(const char* deviceMax, const char* deviceCenter, const char* deviceMin,
                         const char* simMax, const char* simMin, bool hasCenter = false)
{
    return {deviceMax, deviceCenter, deviceMin, simMax, simMin, hasCenter};
}

// NumCtrls falls back to factor 1, offset 0 when a needed field is exactly "". It reports the
// first such field in the order DeviceMax, SimMax, DevCenter, SimMin, DeviceMin. DevCenter is
// needed only with a centre, and a blank or a non-number counts as filled.
TEST(CalibrateFields, NumCtrlsFallsBackWhileAFieldItNeedsIsEmpty)
{
    struct Case {
        const char* what;
        CalibrationFields fields;
        const char* firstEmpty;
        double factor, offset; // NumCtrls
    } const cases[] = {
        // Without a centre DevCenter is not needed, empty or not.
        {"all filled", Fields("1024", "x", "0", "1", "0"), "", 1.0 / 1024, 0},
        {"DevCenter empty", Fields("1024", "", "0", "1", "0"), "", 1.0 / 1024, 0},
        {"DeviceMax empty", Fields("", "", "0", "1", "0"), "DeviceMax", 1, 0},
        {"SimMax empty", Fields("1024", "", "0", "", "0"), "SimMax", 1, 0},
        {"SimMin empty", Fields("1024", "", "0", "1", ""), "SimMin", 1, 0},
        {"DeviceMin empty", Fields("1024", "", "", "1", "0"), "DeviceMin", 1, 0},
        {"all empty", Fields("", "", "", "", ""), "DeviceMax", 1, 0},
        {"SimMin and DeviceMin empty", Fields("1024", "", "", "1", ""), "SimMin", 1, 0},
        {"a text that is no number is not empty", Fields("1024", "", "abc", "1", "0"), "", 1.0 / 1024, 0},
        {"a blank is not empty", Fields("1024", "", " ", "1", "0"), "", 1.0 / 1024, 0},
        // With a centre it is.
        {"centre, all filled", Fields("1023", "512", "1", "1", "-1", true), "", 2.0 / 1022, 512},
        {"centre, DevCenter empty", Fields("1023", "", "1", "1", "-1", true), "DevCenter", 1, 0},
        {"centre, DevCenter and SimMin empty", Fields("1023", "", "1", "1", "", true), "DevCenter", 1, 0},
        {"centre, SimMax and DevCenter empty", Fields("1023", "", "1", "", "-1", true), "SimMax", 1, 0},
        {"centre, all empty", Fields("", "", "", "", "", true), "DeviceMax", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty result means no field that NumCtrls needs is empty.
        EXPECT_EQ(FirstEmptyInputField(c.fields), c.firstEmpty);
        const Calibration input = CalibrateInputFields(c.fields);
        EXPECT_DOUBLE_EQ(input.factor, c.factor);
        EXPECT_NEAR(input.offset, c.offset, 1e-9);
        // Axes never falls back: an empty field counts as 0.
        const Calibration axis = CalibrateAxisFields(c.fields);
        // In these cases, where NumCtrls falls back, Axes computes from zeros and so does not land
        // on the fallback factor 1.
        if (*c.firstEmpty == '\0')
            EXPECT_DOUBLE_EQ(axis.factor, input.factor);
        else
            EXPECT_NE(axis.factor, 1.0);
    }
}

// The sections of the worked examples, line by line as the plugin reads them.
TEST(AnalogSections, TheWorkedExamplesStayByteForByte)
{
    // Builds a NumCtrls section headed "[Inp" plus the name. Dataref type 2 is written as a float
    // dataref, 3 as an array with index 0 and type int, and 0 gives no section at all.
    const auto input = [](const CalibrationFields& fields, int datarefType = 2) {
        AnalogSectionInput in;
        in.datarefType = datarefType;
        in.name = "23";
        in.dataref = "sim/lever";
        in.calibration = CalibrateInputFields(fields);
        return FormatInputSection(in);
    };
    // Builds an Axes section with its axis line just before the factor; type 1 is written as int.
    const auto axis = [](const CalibrationFields& fields, int datarefType = 1) {
        AnalogSectionInput in;
        in.datarefType = datarefType;
        in.name = "ROLL";
        in.dataref = "sim/roll";
        in.axis = 3;
        in.calibration = CalibrateAxisFields(fields);
        return FormatAxisSection(in);
    };
    // Each expected factor is padded to 11 characters and each offset to 6, so 0.05 shows four
    // blanks before 0.05000. Every section ends with an empty CRLF line.
    struct Case {
        const char* what;
        std::string section, expected;
    } const cases[] = {
        {"NumCtrls, DevCenter holding any text", input(Fields("1024", "any", "0", "1", "0")),
         "[Inp23]\r\nmode: input\r\ndataref: sim/lever\r\ntype: float\r\nfactor:     0.00098\r\noffset:      0\r\n\r\n"},
        // Before, an empty DevCenter gave factor 1 here although "Has center" was clear.
        {"NumCtrls, DevCenter empty without a centre", input(Fields("1024", "", "0", "1", "0")),
         "[Inp23]\r\nmode: input\r\ndataref: sim/lever\r\ntype: float\r\nfactor:     0.00098\r\noffset:      0\r\n\r\n"},
        {"NumCtrls, DevCenter empty with a centre", input(Fields("1024", "", "0", "1", "0", true)),
         "[Inp23]\r\nmode: input\r\ndataref: sim/lever\r\ntype: float\r\nfactor:     1.00000\r\noffset:      0\r\n\r\n"},
        {"Axes, a centre", axis(Fields("1023", "512", "1", "1", "-1", true)),
         "[Axis ROLL]\r\nmode: input\r\ndataref: sim/roll\r\ntype: int\r\naxis: 3\r\n"
         "factor:     0.00196\r\noffset:    512\r\n\r\n"},
        {"Axes, no centre", axis(Fields("900", "", "100", "40", "0")),
         "[Axis ROLL]\r\nmode: input\r\ndataref: sim/roll\r\ntype: int\r\naxis: 3\r\n"
         "factor:     0.05000\r\noffset:    100\r\n\r\n"},
        {"Axes, reversed travel", axis(Fields("0", "", "1023", "1", "0")),
         "[Axis ROLL]\r\nmode: input\r\ndataref: sim/roll\r\ntype: int\r\naxis: 3\r\n"
         "factor:    -0.00098\r\noffset:   1023\r\n\r\n"},
        {"NumCtrls, reversed travel", input(Fields("0", "", "1023", "1", "0")),
         "[Inp23]\r\nmode: input\r\ndataref: sim/lever\r\ntype: float\r\nfactor:    -0.00098\r\noffset:   1023\r\n\r\n"},
        {"NumCtrls, Array int", input(Fields("900", "", "100", "40", "0"), 3),
         "[Inp23]\r\nmode: input\r\narray: sim/lever\r\nindex: 0\r\ntype: int\r\nfactor:     0.05000\r\noffset:    100\r\n\r\n"},
        {"Axes, Array int", axis(Fields("900", "", "100", "40", "0"), 3),
         "[Axis ROLL]\r\nmode: input\r\narray: sim/roll\r\nindex: 0\r\ntype: int\r\naxis: 3\r\n"
         "factor:     0.05000\r\noffset:    100\r\n\r\n"},
        {"NumCtrls, the empty dataref type", input(Fields("900", "", "100", "40", "0"), 0), ""},
        {"Axes, the empty dataref type", axis(Fields("900", "", "100", "40", "0"), 0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.section, c.expected) << c.what;
}

// The factor keeps %11.5f where that is close enough and otherwise gains digits, still 11 wide: 1
// / 4095 = 0.0002442 shows as 0.000244 and 1 / 65535 as 0.0000153. The offset stays %6.0f, so 100
// onto 101 over 0 to 1023 gives 0 - 100 * 1023 = -102300, wider than six.
TEST(AnalogSections, TheFactorTakesTheDecimalsItsRangeNeeds)
{
    struct Case {
        const char* what;
        CalibrationFields fields;
        const char* factor;
        const char* offset;
    } const cases[] = {
        {"10 bits", Fields("1023", "", "0", "1", "0"), "    0.00098", "     0"},
        {"12 bits: %11.5f is 1.7 % off", Fields("4095", "", "0", "1", "0"), "   0.000244", "     0"},
        {"16 bits: %11.5f is 31 % off", Fields("65535", "", "0", "1", "0"), "  0.0000153", "     0"},
        {"16 bits, reversed", Fields("0", "", "65535", "1", "0"), " -0.0000153", " 65535"},
        {"16 bits, a centre", Fields("65535", "32768", "0", "1", "-1", true), "  0.0000305", " 32768"},
        {"16 bits onto 0 to 100", Fields("65535", "", "0", "100", "0"), "    0.00153", "     0"},
        {"an offset a hair below 0 is no -0", Fields("65526", "", "0", "1", "0"), "  0.0000153", "     0"},
        {"a factor of 0", Fields("1023", "512", "1", "1", "1", true), "    0.00000", "   512"},
        {"large factors keep five decimals", Fields("10", "", "0", "12345", "0"), " 1234.50000", "     0"},
        // An offset far from the readings carries the factor's error to the
        // ends: 0.00098 would give 101.257 at 1023.
        {"10 bits onto 100 to 101", Fields("1023", "", "0", "101", "100"), "  0.0009775", "-102300"},
        {"a factor too small for 20 decimals", Fields("1000", "", "0", "1e-25", "0"), "0.00000000000000000000",
         "     0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Calibration calibration = CalibrateAxisFields(c.fields);
        EXPECT_EQ(FactorText(calibration), c.factor);
        EXPECT_EQ(OffsetText(calibration), c.offset);
    }
}

// At DeviceMin and DeviceMax the section, as written, gives the simulator
// value the fields ask for within 0.5 % of the simulator span: SimMin and
// SimMax without a centre, the slope from the centre with one.
TEST(AnalogSections, TheWrittenSectionReachesTheEndsWithinHalfAPercent)
{
    // The spans include tiny, negative, offset and zero-crossing ranges, so the tolerance scales
    // with each span.
    const std::pair<double, double> simRanges[] = {
        {0, 1}, {-1, 1}, {0, 100}, {-50, 50}, {-1, 0}, {0, 0.001}, {0.5, 1}, {100, 101}, {-0.01, 1}, {-180, 180},
    };
    for (int bits = 10; bits <= 16; ++bits) {
        // The top reading is 1023 at 10 bits and 65535 at 16.
        const int top = (1 << bits) - 1;
        // Device ends: the whole range, a little short at both ends, reversed,
        // around 0.
        const std::pair<int, int> deviceRanges[] = {{0, top}, {37, top - 61}, {top, 0}, {-(top / 2) - 1, top / 2}};
        for (const auto& [deviceMin, deviceMax] : deviceRanges)
            for (const auto& [simMin, simMax] : simRanges)
                for (const bool centre : {false, true}) {
                    // Three steps past the midpoint keep the centre from sitting exactly halfway:
                    // for 0 to 1023 it is 511 + 3 = 514.
                    const int deviceCenter = deviceMin + (deviceMax - deviceMin) / 2 + 3;
                    SCOPED_TRACE(testing::Message() << bits << " bits, " << deviceMin << ".." << deviceMax << " onto "
                                                    << simMin << ".." << simMax << (centre ? ", centre" : ""));
                    const Calibration c = CalibrateAxis(deviceMax, deviceCenter, deviceMin, simMax, simMin, centre);
                    const double span = simMax - simMin;
                    // With a centre the wanted value is the slope from the centre, (reading -
                    // centre) * factor, not SimMin or SimMax.
                    for (const auto& [reading, wanted] :
                         {std::pair{deviceMin, centre ? (deviceMin - deviceCenter) * c.factor : simMin},
                          std::pair{deviceMax, centre ? (deviceMax - deviceCenter) * c.factor : simMax}}) {
                        EXPECT_NEAR(SimulatorValue(c, reading), wanted, 0.005 * span)
                            << "factor " << FactorText(c) << ", offset " << OffsetText(c) << ", reading " << reading;
                    }
                    // The factor itself, as written, within 0.5 %.
                    EXPECT_NEAR(ReadReal(FactorText(c)), c.factor, 0.005 * std::abs(c.factor));
                }
    }
}

// Where five decimals hold the factor within 0.5 % and the offset lies within
// the device range, the factor line is "%11.5f" as it always was.
TEST(AnalogSections, FiveDecimalsStayWhereTheyHoldTheFactor)
{
    // Steps of 7 from 100 to 70000 cover tops from under 7 bits to over 16 bits. With DeviceMin
    // and SimMin at 0 the offset is 0, inside the device range.
    for (int top = 100; top <= 70000; top += 7)
        for (const double simMax : {1.0, 2.0, 100.0}) {
            const Calibration c = CalibrateAxis(top, 0, 0, simMax, 0, false);
            char five[32];
            std::snprintf(five, sizeof five, "%11.5f", c.factor);
            // The five-decimal text must be kept exactly when its parsed value is within 0.5 % of
            // the factor, which is positive here; otherwise FactorText must choose another form.
            if (std::abs(std::strtod(five, nullptr) - c.factor) <= 0.005 * c.factor)
                ASSERT_EQ(FactorText(c), five) << top << " onto " << simMax;
            else
                ASSERT_NE(FactorText(c), five) << top << " onto " << simMax;
        }
}

// Nothing is shown until a field is typed or Add is pressed. NumCtrls fallbacks name the first
// empty field but do not stop Add. Axes counts empty fields as 0, so equal device ends stop it,
// and SimMax equal to SimMin without a centre stops it too. Otherwise the line maps the ends and
// centre through the written factor: 511 * 0.00196 = 1.00156 shows as 1.002, and 900 * 0.04444 =
// 39.996.
TEST(CalibrationLine, SaysNothingBeforeThereIsAnythingToJudge)
{
    constexpr auto NumCtrls = CalibrationPage::NumCtrls;
    constexpr auto Axes = CalibrationPage::Axes;
    // Every NumCtrls fallback message ends with this text after the field name.
    const std::string fallback = ": the section gets factor 1, offset 0";
    struct Case {
        const char* what;
        CalibrationFields fields;
        CalibrationPage page;
        bool addPressed;
        std::string text;
        bool stopsAdd;
    } const cases[] = {
        {"Axes, empty, before Add", Fields("", "", "", "", ""), Axes, false, "", false},
        {"NumCtrls, empty, before Add", Fields("", "", "", "", ""), NumCtrls, false, "", false},
        {"Axes, empty with a centre, before Add", Fields("", "", "", "", "", true), Axes, false, "", false},
        {"Axes, empty, Add pressed", Fields("", "", "", "", ""), Axes, true,
         "DeviceMax equals DeviceMin: no factor can be computed", true},
        {"NumCtrls, empty, Add pressed", Fields("", "", "", "", ""), NumCtrls, true, "DeviceMax is empty" + fallback,
         false},
        {"Axes, one field typed", Fields("", "", "", "1", ""), Axes, false,
         "DeviceMax equals DeviceMin: no factor can be computed", true},
        {"Axes, DevCenter typed without a centre", Fields("", "5", "", "", ""), Axes, false,
         "DeviceMax equals DeviceMin: no factor can be computed", true},
        {"NumCtrls, one field typed", Fields("65535", "", "", "", ""), NumCtrls, false, "SimMax is empty" + fallback,
         false},
        {"NumCtrls, the first empty in the grid's order", Fields("65535", "", "", "1", ""), NumCtrls, false,
         "SimMin is empty" + fallback, false},
        {"NumCtrls, SimMax empty", Fields("65535", "", "0", "", "0"), NumCtrls, false, "SimMax is empty" + fallback,
         false},
        {"NumCtrls, DevCenter empty with a centre", Fields("1023", "", "1", "1", "-1", true), NumCtrls, false,
         "DevCenter is empty" + fallback, false},
        {"NumCtrls, the fallback even where the device ends are equal", Fields("5", "", "5", "", "0"), NumCtrls, false,
         "SimMax is empty" + fallback, false},
        // 0.0000153 takes 65535 to 1.0027, within 0.5 % of the span.
        {"16 bits", Fields("65535", "", "0", "1", "0"), NumCtrls, false, "0 \u2192 0.000, 65535 \u2192 1.003", false},
        {"16 bits on Axes", Fields("65535", "", "0", "1", "0"), Axes, true, "0 \u2192 0.000, 65535 \u2192 1.003", false},
        {"16 bits with a centre", Fields("65535", "32768", "0", "1", "-1", true), NumCtrls, false,
         "0 \u2192 -0.999, 32768 \u2192 0.000, 65535 \u2192 0.999", false},
        {"10 bits: 0.00098 overshoots a little", Fields("1024", "", "0", "1", "0"), NumCtrls, false,
         "0 \u2192 0.000, 1024 \u2192 1.004", false},
        {"a centre", Fields("1023", "512", "1", "1", "-1", true), Axes, false,
         "1 \u2192 -1.002, 512 \u2192 0.000, 1023 \u2192 1.002", false},
        {"reversed travel", Fields("0", "", "1023", "1", "0"), Axes, false, "1023 \u2192 0.000, 0 \u2192 1.003", false},
        {"Axes, an empty device end counts as 0", Fields("900", "", "", "40", "0"), Axes, false,
         "0 \u2192 0.000, 900 \u2192 39.996", false},
        {"a factor of 0", Fields("1023", "512", "1", "1", "1", true), NumCtrls, false,
         "The section gets factor 0: every reading gives 0.000", false},
        {"a problem", Fields("1023", "", "0", "1", "1"), NumCtrls, false,
         "SimMax equals SimMin: no offset can be computed without a center", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CalibrationLine line = DescribeCalibration(c.fields, c.page, c.addPressed);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.stopsAdd, c.stopsAdd);
        // Add is stopped exactly when CalibrationProblem reports something and the line is
        // visible, so an empty, unjudged line does not stop it.
        EXPECT_EQ(line.stopsAdd, !CalibrationProblem(c.fields, c.page).empty() && !line.text.empty());
    }
}

} // namespace
