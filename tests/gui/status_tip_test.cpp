// The status label's tooltip, and what a screen reader reads as its
// description: why the link failed last, until the board answers again.

#include "dialog_fixture.h"
#include "output_capture.h"
#include "pseudo_board.h"

#include <wx/notebook.h>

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

    std::string Description() const
    {
        const char* text = atk_object_get_description(gtk_widget_get_accessible(Find(kStatusLabel)->GetHandle()));
        return text ? text : "";
    }

    void ExpectTip(const std::string& tip) const
    {
        EXPECT_EQ(Tip(), tip);
        EXPECT_EQ(Description(), tip);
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
    const std::string path = "/dev/ttyUSB-not-there-7";
    OpenPort(path);
    EXPECT_TRUE(Find(kOpenButton)->IsEnabled());
    ExpectStatus(LinkState::Disconnected);
    ExpectTip("Could not open " + path + ": No such file or directory");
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
    OpenPort(board.SlavePath());
    ASSERT_FALSE(Find(kOpenButton)->IsEnabled());
    ExpectTip("Could not open " + missing + ": No such file or directory"); // until the board answers

    {
        const OutputCapture quiet;
        TickUntil("Comm.Error");
    }
    const std::string tip = Tip();
    EXPECT_EQ(tip.rfind("The board has taken no bytes for ", 0), 0u) << tip;
    EXPECT_EQ(tip.substr(tip.size() - 2), " s") << tip;
    EXPECT_EQ(Description(), tip);

    // The board reads again and answers: the reason goes.
    const std::string drained = board.Drain();
    EXPECT_FALSE(drained.empty());
    const std::string answer = "{F01}";
    HandOver(answer);
    RunEventLoop(30);
    ExpectStatus(LinkState::Connected);
    ExpectTip("");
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
    Click(kCloseButton);
    ExpectStatus(LinkState::Disconnected);
    ExpectTip("The board was unplugged from " + path); // the last failure
}

} // namespace
