// Why the link failed, where the user looks: the reason line under the
// link's buttons says it as long as it holds, with "Link problem" as its
// name for a screen reader and the reason as its description; the status
// label's tooltip, and its description, keep the last reason until the
// board answers again.

#include "dialog_fixture.h"
#include "output_capture.h"
#include "pseudo_board.h"

#include <wx/notebook.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

class StatusTipTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        DialogInspector::LinkTimer(*dialog).Stop(); // the test ticks by hand
    }

    void OpenPort(const std::string& path) const
    {
        SetText(kPortBox, path);
        const OutputCapture quiet;
        Click(kOpenButton);
    }

    std::string Tip() const { return Find(kStatusLabel)->GetToolTipText().utf8_string(); }

    AtkObject* Accessible(ControlId id) const { return gtk_widget_get_accessible(Find(id)->GetHandle()); }

    std::string Description(ControlId id) const
    {
        const char* text = atk_object_get_description(Accessible(id));
        return text ? text : "";
    }

    void ExpectTip(const std::string& tip) const
    {
        EXPECT_EQ(Tip(), tip);
        EXPECT_EQ(Description(kStatusLabel), tip);
    }

    // What the reason line shows, and what a screen reader reads of it.
    void ExpectReason(const std::string& reason) const
    {
        EXPECT_EQ(Find<wxStaticText>(kLinkReasonLine)->GetLabelText().utf8_string(), reason);
        EXPECT_STREQ(atk_object_get_name(Accessible(kLinkReasonLine)), "Link problem");
        EXPECT_EQ(Description(kLinkReasonLine), reason);
    }

    // Ticks until the status label shows `state`, for at most 30 s: at
    // full speed while the line fills, then at the timer's pace.
    void TickUntil(const std::string& state) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        int ticks = 0;
        while (Text(kStatusLabel) != state && std::chrono::steady_clock::now() < deadline) {
            Tick();
            if (++ticks > 2000)
                RunEventLoop(20);
        }
        ASSERT_EQ(Text(kStatusLabel), state);
    }
};

TEST_F(StatusTipTest, FailedOpenTellsWhyAndTheLabelStillSaysDisconnected)
{
    ExpectTip("");
    ExpectReason("");
    const std::string path = "/dev/ttyUSB-not-there-7";
    struct Case {
        const char* what;
        std::string port;
        std::string reason;
    };
    const Case cases[] = {
        {"a port that is not there", path, "Could not open " + path + ": No such file or directory"},
        {"an empty port box", "", "No port was chosen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenPort(c.port);
        EXPECT_TRUE(Find(kOpenButton)->IsEnabled());
        ExpectStatus(LinkState::Disconnected);
        ExpectTip(c.reason);
        ExpectReason(c.reason);
    }
}

TEST_F(StatusTipTest, BoardThatStopsTakingBytesTellsHowLongAndConnectedClearsIt)
{
    // A board that reads nothing: the line fills, the frame stalls.
    PseudoBoard board;
    SetText(kNumericSizeBox, "8"); // small frames keep the write time-out short
    SetText(kDiscreteSizeBox, "0");
    Find<wxNotebook>(kNotebook)->SetSelection(IndexOf(Page::Indication));
    const std::string missing = "/dev/ttyUSB-not-there-8";
    OpenPort(missing);
    ExpectReason("Could not open " + missing + ": No such file or directory");
    OpenPort(board.SlavePath());
    ASSERT_FALSE(Find(kOpenButton)->IsEnabled());
    ExpectTip("Could not open " + missing + ": No such file or directory"); // until the board answers
    ExpectReason("");                                                      // it no longer holds

    {
        const OutputCapture quiet;
        TickUntil("Comm.Error");
    }
    const std::string tip = Tip();
    EXPECT_EQ(tip.rfind("The board has taken no bytes for ", 0), 0u) << tip;
    EXPECT_EQ(tip.substr(tip.size() - 2), " s") << tip;
    EXPECT_EQ(Description(kStatusLabel), tip);
    ExpectReason(tip);

    // The board reads again and answers: the reason goes.
    const std::string drained = board.Drain();
    EXPECT_FALSE(drained.empty());
    const std::string answer = "{F01}";
    HandOver(answer);
    RunEventLoop(30);
    ExpectStatus(LinkState::Connected);
    ExpectTip("");
    ExpectReason("");
    Click(kCloseButton);
}

TEST_F(StatusTipTest, UnpluggedBoardSaysWhereItWasUnpluggedFrom)
{
    auto board = std::make_unique<PseudoBoard>();
    OpenPort(board->SlavePath());
    ASSERT_FALSE(Find(kOpenButton)->IsEnabled());
    const std::string path = board->SlavePath();
    board->Unplug();
    {
        const OutputCapture quiet;
        ASSERT_TRUE(RunEventLoopUntil([&] {
            Tick();
            return !Tip().empty();
        }));
    }
    ExpectStatus(LinkState::Disconnected);
    ExpectTip("The board was unplugged from " + path);
    ExpectReason("The board was unplugged from " + path); // while it is waited for
    Click(kCloseButton);
    ExpectStatus(LinkState::Disconnected);
    ExpectTip("The board was unplugged from " + path); // the last failure
    ExpectReason("");                                 // nothing waits any more
}

} // namespace
