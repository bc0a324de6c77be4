// What the program's port list rests on, against the real kernel: a CDC-ACM
// board unplugged and plugged in again is told by devtmpfs to the device
// watch of /dev (no udev daemon runs in the guest), and the list read from
// sysfs when the changes are over has lost the port, then has it again. The
// dialog's own following of the list is tested on the host, with files
// standing for the device nodes (tests/gui/hotplug_test.cpp).

#include "link/device_watch.h"
#include "link/port_list.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>
#include <sstream>

namespace {

using std::chrono::milliseconds;

// The dialog reads the list once the device events have been quiet for this
// long (hotplug.cpp).
constexpr int kQuietMilliseconds = 250;
constexpr int kEventDeadlineMilliseconds = 30000;

// Whether the watch tells of a change within the deadline; what else comes
// is taken until the events have been quiet as long as the dialog waits.
bool ChangeTold(DeviceWatch& watch)
{
    pollfd ready{watch.Descriptor(), POLLIN, 0};
    if (poll(&ready, 1, kEventDeadlineMilliseconds) != 1 || !watch.TakeChanges())
        return false;
    while (poll(&ready, 1, kQuietMilliseconds) == 1)
        watch.TakeChanges();
    return true;
}

bool Listed(const std::string& name)
{
    std::string text;
    ListPorts(text);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line == name)
            return true;
    return false;
}

} // namespace

TEST(PortListOnTheKernel, FollowsABoardUnpluggedAndPluggedInAgain)
{
    RigPair pair;
    if (!FindPair("acm", pair))
        GTEST_SKIP() << "this boot has no acm pair";
    GadgetCable cable(kAcmGadget, pair.program);
    ASSERT_TRUE(cable.Plugged()) << "the CDC-ACM gadget is not bound to a UDC";
    const std::string name = std::filesystem::path(pair.program).filename();
    DeviceWatch watch({"/dev", "/dev/serial/by-id"});
    ASSERT_GE(watch.Descriptor(), 0);
    ASSERT_TRUE(Listed(name));

    ASSERT_TRUE(cable.Unplug());
    EXPECT_TRUE(ChangeTold(watch)) << "no word of the unplugged device";
    EXPECT_FALSE(Listed(name)) << name << " still listed after the unplug";

    ASSERT_TRUE(cable.PlugIn());
    EXPECT_TRUE(ChangeTold(watch)) << "no word of the device plugged in again";
    EXPECT_TRUE(Listed(name)) << name << " not listed after the plug";
    EXPECT_TRUE(GiveToDialout(pair.program, milliseconds(kEventDeadlineMilliseconds)));
}
