// Boards that come and go while the dialog runs, with the link timer at its
// own pace: an unplugged port is let go at once.

#include "dialog_fixture.h"
#include "output_capture.h"
#include "pluggable_board.h"

#include <gtk/gtk.h>

namespace {

// Conditions that hold within a second or a few on any machine, given room.
constexpr int kDeadline = 20000;

class HotplugTest : public DialogTest {
protected:
    void OpenPort(const std::string& path) const
    {
        SetText(kPortBox, path);
        Click(kOpenButton);
    }

    std::string Tip() const { return Find(kStatusLabel)->GetToolTipText().utf8_string(); }

    // Runs the dialog, the board answering its detect requests, until the
    // status label shows "Connected".
    bool RunUntilDetected()
    {
        return RunEventLoopUntil(
            [this] {
                if (plug.Plugged())
                    plug.AnswerDetectRequests();
                return Text(kStatusLabel) == "Connected";
            },
            kDeadline);
    }

    PluggableBoard plug;
};

TEST_F(HotplugTest, UnpluggedPortIsLetGoAtOnceAndCloseStaysEnabled)
{
    const OutputCapture capture;
    plug.Plug();
    OpenPort(plug.LinkPath());
    ASSERT_TRUE(RunUntilDetected());
    const dev_t device = DeviceNumber(plug.LinkPath());
    ASSERT_TRUE(HoldsDevice(device));

    plug.Unplug();
    EXPECT_TRUE(RunEventLoopUntil([&] { return !HoldsDevice(device); }, kDeadline));
    EXPECT_TRUE(RunEventLoopUntil([&] { return Text(kStatusLabel) == "Disconnected"; }, kDeadline));
    ExpectStatus(LinkState::Disconnected);
    const std::string unplugged = "The board was unplugged from " + plug.LinkPath();
    EXPECT_EQ(Tip(), unplugged);
    EXPECT_TRUE(Find(kCloseButton)->IsEnabled());
    EXPECT_FALSE(Find(kOpenButton)->IsEnabled());
    EXPECT_FALSE(Find(kResetButton)->IsEnabled()); // no port to reset
    RunEventLoop(200);                             // nothing more is said of it
    const std::string log = capture.Text();
    EXPECT_EQ(log.find(unplugged + "\n"), log.rfind(unplugged + "\n")) << log;
    EXPECT_NE(log.find(unplugged + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Comm.Error"), std::string::npos);

    Click(kCloseButton);
    EXPECT_TRUE(Find(kOpenButton)->IsEnabled());
    EXPECT_NE(capture.Text().find("Port " + plug.LinkPath() + " closed\n"), std::string::npos);
}

} // namespace
