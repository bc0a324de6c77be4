// The words the window uses where a label alone says too little: the reason
// of a link failure in the status label's tooltip, and the accessible name a
// field takes from its label.

#include "base/spoken_name.h"
#include "link/link_failure.h"
#include "link/serial.h"
#include "output_capture.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

// Pairs a text built by the code under test with the text it must equal; every builder runs while
// the array is initialised, before the first comparison.
struct FailureCase {
    std::string text;
    std::string expected;
};

// Each text builder is covered. Given a detail with a newline, BackButBusyText and
// SteppedAsideText keep the first line inside the sentence and move the rest after the closing
// words, while OpenFailureText appends the detail whole. StalledText gives tenths of a second with
// the half rounded up: 1349 ms gives 1.3 and 1350 ms gives 1.4, and 12000 ms keeps its ".0".
TEST(LinkFailure, TextsNameThePortAndWhatToDo)
{
    // With no detail, the errno's system message ends the sentence; a given detail takes its
    // place. EACCES is the one errno shown with a sentence of its own.
    const FailureCase cases[] = {
        {OpenFailureText("/dev/ttyUSB7", ENOENT), "Could not open /dev/ttyUSB7: No such file or directory"},
        {OpenFailureText("/dev/ttyACM0", EACCES),
         "No write access to /dev/ttyACM0: add your user to the dialout group"},
        {OpenFailureText("/dev/ttyACM0", EBUSY), "Could not open /dev/ttyACM0: Device or resource busy"},
        {OpenFailureText("/dev/ttyACM0", EBUSY, "in use by avrdude (pid 4242)"),
         "Could not open /dev/ttyACM0: in use by avrdude (pid 4242)"},
        {BackButBusyText("/dev/serial/by-id/usb-Board-if00", "in use by another program"),
         "The board is back on /dev/serial/by-id/usb-Board-if00 but in use by another program; waiting until it is free"},
        {OpenFailureText("/dev/ttyACM0", EBUSY, "in use by ModemManager (pid 812)\nTo keep ModemManager away"),
         "Could not open /dev/ttyACM0: in use by ModemManager (pid 812)\nTo keep ModemManager away"},
        {BackButBusyText("/dev/ttyUSB0", "in use by brltty (pid 700)\nTo keep brltty away"),
         "The board is back on /dev/ttyUSB0 but in use by brltty (pid 700); waiting until it is free\n"
         "To keep brltty away"},
        {SteppedAsideText("/dev/ttyACM0", "in use by avrdude (pid 4242)"),
         "Stepped aside from /dev/ttyACM0, in use by avrdude (pid 4242); waiting until it is free"},
        {SteppedAsideText("/dev/ttyACM0", "in use by ModemManager (pid 812)\nTo keep ModemManager away"),
         "Stepped aside from /dev/ttyACM0, in use by ModemManager (pid 812); waiting until it is free\n"
         "To keep ModemManager away"},
        {UnpluggedText("ttyACM0"), "The board was unplugged from ttyACM0"},
        {WriteFailureText("/dev/ttyUSB0", EIO), "Could not write to /dev/ttyUSB0: Input/output error"},
        {SetupFailureText("/dev/ttyUSB0", "the port does not take 12345 baud"),
         "Could not set up /dev/ttyUSB0: the port does not take 12345 baud"},
        {StalledText(1300ms), "The board has taken no bytes for 1.3 s"},
        {StalledText(1349ms), "The board has taken no bytes for 1.3 s"},
        {StalledText(1350ms), "The board has taken no bytes for 1.4 s"},
        {StalledText(700ms), "The board has taken no bytes for 0.7 s"},
        {StalledText(12000ms), "The board has taken no bytes for 12.0 s"},
    };
    for (const FailureCase& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// NextStatusTip takes the tip shown now, the new link state and the reason reported now, and
// returns the tip to show next.
TEST(LinkFailure, TooltipKeepsTheLastReasonUntilTheBoardAnswers)
{
    // shown is the tip before the step, failure is the reason reported now (empty for none), and
    // tip is the expected result.
    struct Step {
        const char* shown;
        LinkState state;
        const char* failure;
        const char* tip;
    };
    // Row by row: a new reason replaces whatever is shown; an empty reason in Disconnected keeps
    // the old one; Connected clears the tip either way.
    const Step steps[] = {
        {"", LinkState::Disconnected, "", ""},
        {"", LinkState::Disconnected, "Could not open /dev/x: No such file or directory",
         "Could not open /dev/x: No such file or directory"},
        {"old reason", LinkState::Disconnected, "", "old reason"}, // Close, Reset, the watchdog
        {"old reason", LinkState::CommError, "new reason", "new reason"},
        {"old reason", LinkState::Connected, "", ""},
        {"", LinkState::Connected, "", ""},
    };
    // The state's label text names a failing row in the message.
    for (const Step& s : steps)
        EXPECT_EQ(NextStatusTip(s.shown, s.state, s.failure), s.tip) << s.shown << " / " << LookOf(s.state).text;
}

// A Serial that never opened a port fails a write with -1 and records why; a failed Open then
// replaces that reason with the open-failure text.
TEST(LinkFailure, SerialKeepsTheReasonOfItsLastFailure)
{
    Serial serial;
    const OutputCapture quiet; // the log lines of the failed Open
    EXPECT_EQ(serial.Write("{DET}", 5), -1);
    EXPECT_EQ(serial.LastFailure(), "No port is open");
    // The path holds a slash, so it is used as given rather than placed under /dev.
    EXPECT_EQ(serial.Open("/nonexistent/ttyUSB7", 115200), 0);
    EXPECT_EQ(serial.LastFailure(), "Could not open /nonexistent/ttyUSB7: No such file or directory");
}

// SpokenName joins lines with a space, folds a run of spaces into one, trims both ends and drops a
// trailing " >". A lone ">" stays, and so do other marks such as "**" and ":".
TEST(SpokenName, IsTheLabelsTextOnOneLineWithoutAButtonsArrow)
{
    const FailureCase cases[] = {
        {SpokenName("Baudrate"), "Baudrate"},
        {SpokenName("Numeric\nmemory size"), "Numeric memory size"},
        {SpokenName(" 0:"), "0:"},
        {SpokenName("Value 1 >"), "Value 1"},
        {SpokenName("DeviceMax >"), "DeviceMax"},
        {SpokenName("Add Dataref  put section"), "Add Dataref put section"},
        {SpokenName("**Position:"), "**Position:"},
        {SpokenName(">"), ">"},
        {SpokenName(""), ""},
    };
    for (const FailureCase& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

} // namespace
