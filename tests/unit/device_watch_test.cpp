// The kernel's word on device nodes and links coming and going.

#include "link/device_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <poll.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Waits for the watch to have something to tell, up to 10 s, and takes it.
bool ChangesArrive(DeviceWatch& watch)
{
    pollfd ready{watch.Descriptor(), POLLIN, 0};
    return poll(&ready, 1, 10000) == 1 && watch.TakeChanges();
}

bool NothingWaits(const DeviceWatch& watch)
{
    pollfd ready{watch.Descriptor(), POLLIN, 0};
    return poll(&ready, 1, 0) == 0;
}

TEST(DeviceWatch, TellsOfNodesAndOfLinksInAFolderThatAppearsLater)
{
    char name[] = "/tmp/helper-watch-XXXXXX";
    const fs::path root = mkdtemp(name);
    fs::create_directories(root / "dev");
    const fs::path byId = root / "dev/serial/by-id";
    DeviceWatch watch({(root / "dev").string(), byId.string()});
    ASSERT_GE(watch.Descriptor(), 0);
    EXPECT_TRUE(NothingWaits(watch));
    EXPECT_FALSE(watch.TakeChanges());

    std::ofstream(root / "dev/ttyACM0");
    EXPECT_TRUE(ChangesArrive(watch));
    EXPECT_TRUE(NothingWaits(watch));

    fs::create_directories(byId); // udev's first by-id link brings the folder
    EXPECT_TRUE(ChangesArrive(watch));
    while (!NothingWaits(watch))
        watch.TakeChanges();
    fs::create_symlink("../../ttyACM0", byId / "usb-Board_0001-if00");
    EXPECT_TRUE(ChangesArrive(watch));
    fs::remove(byId / "usb-Board_0001-if00");
    EXPECT_TRUE(ChangesArrive(watch));
    fs::remove(root / "dev/ttyACM0");
    EXPECT_TRUE(ChangesArrive(watch));

    fs::remove_all(root / "dev/serial"); // and goes with the last one
    EXPECT_TRUE(ChangesArrive(watch));
    while (!NothingWaits(watch))
        watch.TakeChanges();
    fs::create_directories(byId);
    EXPECT_TRUE(ChangesArrive(watch));
    while (!NothingWaits(watch))
        watch.TakeChanges();
    fs::create_symlink("../../ttyACM0", byId / "usb-Board_0001-if00");
    EXPECT_TRUE(ChangesArrive(watch));
    fs::remove_all(root);
}

} // namespace
