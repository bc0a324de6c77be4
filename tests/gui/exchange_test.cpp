// The exchange with the board through the real dialog: incoming messages and
// their console lines, and what the link timer sends to a pseudo-terminal.

#include "dialog_fixture.h"
#include "output_capture.h"
#include "pseudo_board.h"
#include "recording_terminal.h"

#include <gtk/gtk.h>
#include <wx/notebook.h>

#include <cerrno>
#include <clocale>
#include <map>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const std::string kMagenta = "\x1b[0;95;40m", kYellow = "\x1b[0;93;40m", kGrey = "\x1b[0;37;40m",
                  kCyan = "\x1b[0;96;40m", kWhite = "\x1b[0;97;40m";

class ExchangeTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        DialogInspector::LinkTimer(*dialog).Stop(); // the test ticks by hand
    }

    void TearDown() override
    {
        if (consoleOpen)
            Click(kConsoleButton);
        UseTerminal(LaunchXterm);
        DialogTest::TearDown();
    }

    // The console, recording what it shows.
    void OpenRecordingConsole()
    {
        char path[] = "/tmp/helper-console-XXXXXX";
        close(mkstemp(path));
        consoleLog = path;
        UseTerminal(RecordingTerminal(consoleLog));
        Click(kConsoleButton);
        consoleOpen = true;
    }

    std::string ConsoleShown()
    {
        if (consoleOpen) {
            Click(kConsoleButton);
            consoleOpen = false;
        }
        const std::string shown = ReadFile(consoleLog);
        unlink(consoleLog.c_str());
        return shown;
    }

    void OpenPort()
    {
        SetText(kPortBox, board.SlavePath());
        Click(kOpenButton);
        ASSERT_FALSE(Find(kOpenButton)->IsEnabled());
    }

    // What the board receives on each of `count` ticks.
    std::vector<std::string> TickAndCollect(int count) const
    {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i) {
            Tick();
            seen.push_back(board.Receive(5ms));
        }
        return seen;
    }

    // The next output frame the board receives, passing over detect requests.
    std::string NextFrame() const
    {
        for (int i = 0; i < 11; ++i) {
            const std::string seen = TickAndCollect(1)[0];
            if (!seen.empty() && seen != "{DET}")
                return seen;
        }
        return {};
    }

    // Types `text` over what the field holds, key by key, as the GTK entry
    // takes keys from the keyboard: each one changes the entry's text.
    void TypeInto(ControlId id, const std::string& text) const
    {
        auto* widget = static_cast<GtkWidget*>(Find(id)->GetHandle());
        if (GTK_IS_COMBO_BOX(widget))
            widget = gtk_bin_get_child(GTK_BIN(widget));
        GtkEditable* entry = GTK_EDITABLE(widget);
        gtk_editable_delete_text(entry, 0, -1);
        int at = 0;
        for (const char key : text) {
            const char typed[] = {key, '\0'}; // handlers of the entry read up to a NUL
            gtk_editable_insert_text(entry, typed, 1, &at);
        }
    }

    // Picks `item` from a drop-down's list, as a click on it does.
    void PickFromList(ControlId id, int item) const
    {
        gtk_combo_box_set_active(GTK_COMBO_BOX(Find(id)->GetHandle()), item);
    }

    PseudoBoard board;
    std::string consoleLog;
    bool consoleOpen = false;
};

const std::string kNumericDefault = "{7SG" + std::string(128, ' ') + "}";
const std::string kDiscreteDefault = "{LED" + std::string(64, '0') + "}";

} // namespace

TEST_F(ExchangeTest, IncomingMessagesUpdateTheDialogAndTheConsole)
{
    struct Case {
        const char* what;
        Page page;
        bool inputsOnly;
        std::string bytes;
        const char* device;
        const char* evid;
        const char* body;
        std::string console;
        bool connected;
    } const cases[] = {
        {"detect response", Page::DiscrCtrls, false, "{F01}", "1", "", "", kMagenta + "Device detect response: {F01}\r\n" + kGrey, true},
        {"detect on another page", Page::Axes, false, "{F02}", "2", "", "", kMagenta + "Device detect response: {F02}\r\n" + kGrey, true},
        {"detect, inputs only", Page::DiscrCtrls, true, "{F03}", "3", "", "", "", true},
        {"control event", Page::DiscrCtrls, false, "{1A3}", "", "163", "{1A3}", kYellow + "{1A3}  163\r\n" + kGrey, true},
        {"event, inputs only", Page::DiscrCtrls, true, "{1A3}", "", "163", "{1A3}", kYellow + "{1A3}  163\r\n" + kGrey, true},
        {"event with value", Page::DiscrCtrls, false, "{1A3F00D}", "", "163", "{1A3F00D}", kYellow + "{1A3F00D}  163\r\n" + kGrey, true},
        {"event on NumCtrls", Page::NumCtrls, false, "{1A3}", "", "", "", "", true},
        {"kind 10", Page::DiscrCtrls, false, "{A05}", "", "", "", "", true},
        {"not parsed", Page::DiscrCtrls, false, "{12345}", "", "", "", "", true},
        {"both in one block", Page::DiscrCtrls, false, "{F01}{2B4}", "1", "180", "{2B4}",
         kMagenta + "Device detect response: {F01}\r\n" + kGrey + kYellow + "{2B4}  180\r\n" + kGrey, true},
        {"acknowledgement", Page::DiscrCtrls, false, "!", "", "", "", "\r\nACK\r\n", false},
        {"acknowledgement, inputs only", Page::DiscrCtrls, true, "!", "", "", "", "", false},
        {"text without braces", Page::DiscrCtrls, false, "hello board\r\n", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ControlId field : {kDeviceField, kEventIdField, kEventBodyField})
            SetText(field, "");
        DialogInspector::ShowLinkState(*dialog, LinkState::Disconnected);
        ShowPage(c.page);
        OpenRecordingConsole();
        Find<wxCheckBox>(kInputsOnlyBox)->SetValue(c.inputsOnly);
        Receive(c.bytes);
        EXPECT_EQ(Escaped(ConsoleShown()), Escaped(c.console));
        EXPECT_EQ(Text(kDeviceField), c.device);
        EXPECT_EQ(Text(kEventIdField), c.evid);
        EXPECT_EQ(Text(kEventBodyField), c.body);
        if (c.connected)
            ExpectStatus(LinkState::Connected);
        else
            EXPECT_EQ(Text(kStatusLabel), "Disconnected");
    }
}

TEST_F(ExchangeTest, BodyBytesThatWouldSteerTheTerminalAreShownAsEscapes)
{
    // A UTF-8 user: text in that character set is shown as it is.
    const std::string savedLocale = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    struct Case {
        const char* what;
        std::string bytes;
        const char* shown; // in the console line and in "Last control event:"
        const char* evid;
    } const cases[] = {
        {"reset the terminal", "{1\x1b" "c}", "{1\\x1Bc}", "1"},
        {"clear the screen", "{2\x1b[2J\x1b[H}", "{2\\x1B[2J\\x1B[H}", "0"},
        {"retitle the window", "{3\x1b]2;x\x07}", "{3\\x1B]2;x\\x07}", "0"},
        {"C1 control sequence", "{1\xc2\x9b}", "{1\\xC2\\x9B}", "1"},
        {"delete and backspace", "{1\x7f\x08}", "{1\\x7F\\x08}", "1"},
        {"not UTF-8", "{1\xff\xfe}", "{1\\xFF\\xFE}", "1"},
        {"UTF-8 text", "{1\xc3\xa9}", "{1\xc3\xa9}", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(kEventBodyField, "");
        OpenRecordingConsole();
        Receive(c.bytes);
        for (int i = 0; i < 250 && Text(kEventBodyField).empty(); ++i)
            RunEventLoop(20); // a busy machine may take a moment
        const std::string shown = ConsoleShown();
        EXPECT_EQ(Escaped(shown), Escaped(kYellow + c.shown + "  " + c.evid + "\r\n" + kGrey));
        // Apart from the program's own colours, no byte that a terminal obeys.
        std::string rest = shown;
        for (const std::string& colour : {kYellow, kGrey})
            for (std::size_t at; (at = rest.find(colour)) != std::string::npos;)
                rest.erase(at, colour.size());
        for (char byte : rest)
            EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 || byte == '\r' || byte == '\n')
                << Escaped(shown);
        EXPECT_EQ(Text(kEventBodyField), c.shown);
        EXPECT_EQ(Text(kEventIdField), c.evid);
    }
    std::setlocale(LC_CTYPE, savedLocale.c_str());
}

// The receive thread hands over one block of messages at a time; within a
// block nothing repaints, so a field written twice would only ever show the
// second value. Every console line still comes, in order.
TEST_F(ExchangeTest, EachBlockShowsItsLastMessageAndEveryConsoleLine)
{
    std::map<ControlId, std::vector<std::string>> written;
    for (ControlId name : {kDeviceField, kEventIdField, kEventBodyField}) {
        SetText(name, "");
        Find(name)->Bind(wxEVT_TEXT, [&written, name](wxCommandEvent& e) {
            written[name].push_back(e.GetString().utf8_string());
            e.Skip();
        });
    }
    ShowPage(Page::DiscrCtrls);
    OpenRecordingConsole();
    // Two blocks waiting at once, as when the GUI thread was busy.
    for (const std::string block : {"{1A3}{F05}{2B4}!{F06}{A07}", "{1C5}{12345}{3D6}"})
        HandOver(block);
    RunEventLoop(30);

    EXPECT_EQ(Escaped(ConsoleShown()),
              Escaped(kYellow + "{1A3}  163\r\n" + kGrey + kMagenta + "Device detect response: {F05}\r\n" + kGrey +
                      kYellow + "{2B4}  180\r\n" + kGrey + "\r\nACK\r\n" + kMagenta +
                      "Device detect response: {F06}\r\n" + kGrey + kYellow + "{1C5}  197\r\n" + kGrey + kYellow +
                      "{3D6}  214\r\n" + kGrey));
    using Values = std::vector<std::string>;
    EXPECT_EQ(written[kDeviceField], Values({"6"}));
    EXPECT_EQ(written[kEventIdField], Values({"180", "214"}));
    EXPECT_EQ(written[kEventBodyField], Values({"{2B4}", "{3D6}"}));
    ExpectStatus(LinkState::Connected);
}

// On screen the fields are drawn once a frame: of a burst that comes faster,
// the last values are shown, and every console line comes, in order.
TEST_F(ExchangeTest, OnScreenABurstEndsShowingItsLastMessages)
{
    dialog->Show();
    ShowPage(Page::DiscrCtrls);
    OpenRecordingConsole();
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        const std::string body = "{1" + std::string(1, "0123456789ABCDEF"[i % 16]) + "0}";
        const std::string block = body + "{F0" + std::to_string(i % 10) + "}";
        HandOver(block);
        expected += kYellow + body + "  " + std::to_string((i % 16) * 16) + "\r\n" + kGrey + kMagenta +
                    "Device detect response: {F0" + std::to_string(i % 10) + "}\r\n" + kGrey;
    }
    EXPECT_TRUE(RunEventLoopUntil([this] { return Text(kEventBodyField) == "{170}" && Text(kDeviceField) == "9"; }))
        << Text(kEventBodyField) << " " << Text(kDeviceField);
    EXPECT_EQ(Text(kEventIdField), "112");
    EXPECT_EQ(Escaped(ConsoleShown()), Escaped(expected));
    ExpectStatus(LinkState::Connected);
}

// A block that ends in a message the monitor does not show keeps the last
// control event of the block, as writing each in turn would.
TEST_F(ExchangeTest, ABlockOnAnotherPageLeavesTheMonitorAlone)
{
    SetText(kEventIdField, "7");
    ShowPage(Page::NumCtrls);
    Receive("{1A3}{F02}");
    EXPECT_EQ(Text(kEventIdField), "7");
    EXPECT_EQ(Text(kDeviceField), "2");
    ShowPage(Page::DiscrCtrls);
    Receive("{1A3}{A05}!");
    EXPECT_EQ(Text(kEventIdField), "163");
    EXPECT_EQ(Text(kEventBodyField), "{1A3}");
}

TEST_F(ExchangeTest, FramesAndDetectRequestsFollowTheSchedule)
{
    OpenPort();
    ShowPage(Page::Indication);
    for (const std::string& bytes : TickAndCollect(49))
        ASSERT_EQ(bytes, "") << "silent for 49 ticks after Open";
    const std::vector<std::string> active = TickAndCollect(11);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(active[i], kNumericDefault + kDiscreteDefault) << "tick " << 50 + i;
    EXPECT_EQ(active[9], "{DET}");
    EXPECT_EQ(active[10], kNumericDefault + kDiscreteDefault);

    ShowPage(Page::Axes); // the numeric frame only
    EXPECT_EQ(TickAndCollect(1)[0], kNumericDefault);
    ShowPage(Page::DiscrCtrls);
    // The detection counter goes on where it stood: 8 more ticks to the next.
    const std::vector<std::string> elsewhere = TickAndCollect(18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(elsewhere[i], i == 7 || i == 17 ? "{DET}" : "") << i;

    Click(kCloseButton);
    EXPECT_EQ(TickAndCollect(10), std::vector<std::string>(10, ""));
}

TEST_F(ExchangeTest, DetectRequestIsEchoedInCyanUnlessInputsOnly)
{
    {
        // The receive thread logs the end of its reset pulse: past it, the
        // console shows only what the ticks send.
        const OutputCapture opening;
        OpenPort();
        ASSERT_TRUE(RunEventLoopUntil([&] { return opening.Text().find("DTR on") != std::string::npos; }));
    }
    TickAndCollect(49 + 9);
    OpenRecordingConsole();
    EXPECT_EQ(TickAndCollect(1)[0], "{DET}");
    Find<wxCheckBox>(kInputsOnlyBox)->SetValue(true);
    TickAndCollect(10);
    EXPECT_EQ(Escaped(ConsoleShown()), Escaped(kCyan + "{DET}\r\n" + kWhite));
}

TEST_F(ExchangeTest, TestDataReachesTheBoardFromTheIndicationPage)
{
    ShowPage(Page::Indication);
    SetText(kUnitField, "0");
    SetText(kPositionField, "0");
    SetText(kLengthField, "8");
    SetText(kTestDataField, "12345678");
    OpenPort();
    const std::vector<std::string> seen = TickAndCollect(50);
    EXPECT_EQ(seen[49].substr(0, 12), "{7SG12345678");

    // Discrete: position 5 on, on the next frame.
    Choose(kIndicationTypeChoice, 2);
    SetText(kPositionField, "5");
    SetText(kTestDataField, "1");
    const std::string frames = TickAndCollect(1)[0];
    EXPECT_EQ(frames.substr(133), "{LED00000100" + std::string(56, '0') + "}");
}

TEST_F(ExchangeTest, ChoosingASizeClearsTypingOnlyResizes)
{
    ShowPage(Page::Indication);
    SetText(kUnitField, "0");
    SetText(kPositionField, "0");
    SetText(kLengthField, "3");
    SetText(kTestDataField, "abc");
    OpenPort();
    ShowPage(Page::Axes);
    TickAndCollect(49 + 5);

    // Typed: a larger size from the next tick, nothing cleared, and no brace
    // or NUL left inside the memory from the frames before.
    SetText(kNumericSizeBox, "384");
    Choose(kIndicationTypeChoice, 0); // stop copying test data
    std::string frame = NextFrame();
    ASSERT_EQ(frame.size(), 389u);
    EXPECT_EQ(frame.substr(0, 7), "{7SGabc");
    EXPECT_EQ(frame.find('}'), 388u);
    EXPECT_EQ(frame.find('\0'), std::string::npos);
    EXPECT_EQ(frame.substr(7, 381), std::string(381, ' '));

    // Chosen from the list: both memories are cleared.
    Choose(kNumericSizeBox, 0); // "128"
    EXPECT_EQ(NextFrame(), kNumericDefault);
    // Sizes that are no size are kept within the memory.
    for (const char* size : {"abc", "-5", "99999"}) {
        SetText(kNumericSizeBox, size);
        EXPECT_EQ(NextFrame().size(), std::string(size) == "99999" ? 389u : 5u) << size;
    }
}

// Each of the fields the link timer sends from takes effect on the tick
// right after it is typed into or picked from its list; a size picked from
// its list also clears.
TEST_F(ExchangeTest, WhatIsTypedIntoTheSendingFieldsGoesOutOnTheNextTick)
{
    ShowPage(Page::Indication);
    SetText(kLengthField, "1");
    OpenPort();
    TickAndCollect(49);
    const std::string leds64 = "{LED" + std::string(64, '0') + "}", leds8 = "{LED00000000}";
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string frames; // the numeric then the discrete frame of the next tick
    } const steps[] = {
        {"indication type", [&] { PickFromList(kIndicationTypeChoice, 1); },
         "{7SG0" + std::string(127, ' ') + "}" + leds64},
        {"numeric size", [&] { TypeInto(kNumericSizeBox, "16"); }, "{7SG0" + std::string(15, ' ') + "}" + leds64},
        {"discrete size", [&] { TypeInto(kDiscreteSizeBox, "8"); }, "{7SG0" + std::string(15, ' ') + "}" + leds8},
        {"test data", [&] { TypeInto(kTestDataField, "abcdef"); }, "{7SGa" + std::string(15, ' ') + "}" + leds8},
        {"length", [&] { TypeInto(kLengthField, "3"); }, "{7SGabc" + std::string(13, ' ') + "}" + leds8},
        {"position", [&] { TypeInto(kPositionField, "6"); }, "{7SGabc   abc       }" + leds8},
        {"unit", [&] { TypeInto(kUnitField, "1"); }, "{7SGabc   abc     ab}" + leds8},
        {"size from the list", [&] { PickFromList(kNumericSizeBox, 1); }, // "48"
         "{7SG" + std::string(14, ' ') + "abc" + std::string(31, ' ') + "}" + leds8},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(TickAndCollect(1)[0], step.frames);
    }
}

TEST_F(ExchangeTest, ClearOutputsClearsOnlyThePagesPositions)
{
    SetText(kNumericSizeBox, "384");
    ShowPage(Page::Indication);
    SetText(kPositionField, "0");
    SetText(kLengthField, "8");
    SetText(kTestDataField, "XXXXXXXX");
    OpenPort();
    ShowPage(Page::Axes);
    TickAndCollect(49);
    for (int unit = 0; unit < 48; ++unit) {
        SetText(kUnitField, std::to_string(unit));
        TickAndCollect(1);
    }
    ShowPage(Page::Indication);
    Choose(kIndicationTypeChoice, 0);
    ShowPage(Page::AlphNumIndic);
    Click(kClearNumericOutputsButton);
    ShowPage(Page::Axes);
    const std::string cleared = NextFrame();
    EXPECT_EQ(cleared.substr(4, 128), std::string(128, ' '));
    EXPECT_EQ(cleared.substr(132, 256), std::string(256, 'X'));
    Click(kClearAllButton);
    EXPECT_EQ(NextFrame().substr(4, 384), std::string(384, ' '));
}

TEST_F(ExchangeTest, SilentBoardShowsDisconnectedOnTheTwentiethActiveTick)
{
    OpenPort();
    TickAndCollect(49);
    Receive("{F01}");
    ExpectStatus(LinkState::Connected);
    TickAndCollect(19);
    ExpectStatus(LinkState::Connected);
    TickAndCollect(1);
    ExpectStatus(LinkState::Disconnected);
    DialogInspector::ShowLinkState(*dialog, LinkState::CommError); // a marker
    TickAndCollect(5);
    ExpectStatus(LinkState::CommError); // not set again past 20
    Receive("{A01}");
    ExpectStatus(LinkState::Connected);
}

TEST_F(ExchangeTest, FailedWritesShowCommErrorAndAreNotCountedAsSilence)
{
    // A port that refuses writes but is still there (an unplugged one is let go instead).
    struct RefusingWrites : PortIo {
        bool refuse = false;
        ssize_t Write(int device, const char* data, std::size_t length) override
        {
            if (!refuse)
                return SystemPortIo().Write(device, data, length);
            errno = EPROTO;
            return -1;
        }
        int QueuedBytes(int device) override { return SystemPortIo().QueuedBytes(device); }
        int TransferReading(int device) override { return SystemPortIo().TransferReading(device); }
        void DiscardOutput(int device) override { SystemPortIo().DiscardOutput(device); }
        int Close(int device) override { return SystemPortIo().Close(device); }
        Clock::time_point Now() override { return SystemPortIo().Now(); }
    } port;
    DialogInspector::Port(*dialog).UsePortIo(port);
    OpenPort();
    ShowPage(Page::Indication);
    TickAndCollect(49);
    Receive("{F01}");
    TickAndCollect(10);
    port.refuse = true;
    TickAndCollect(1);
    ExpectStatus(LinkState::CommError);
    TickAndCollect(30); // every write fails: the watchdog does not count them
    ExpectStatus(LinkState::CommError);
    Click(kCloseButton);
    ExpectStatus(LinkState::Disconnected);
    DialogInspector::Port(*dialog).UsePortIo(SystemPortIo());
}
