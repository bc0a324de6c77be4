// Telling a board from another when it comes back.

#include "link/port_identity.h"
#include "link/reconnect.h"
#include "pluggable_board.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A sysfs tty class of the test's own: the entry "null" (so that /dev/null,
// a real character device, stands for the port) leads to a USB interface
// whose device carries the ids and strings.
class FakeSysfs {
public:
    FakeSysfs()
    {
        char name[] = "/tmp/helper-sysfs-XXXXXX";
        root = mkdtemp(name);
        SetIds("2341", "0043", "75833353035351E0A1A1");
        fs::create_directories(root / "class/tty/null");
        fs::create_symlink(root / "devices/usb1/1-1/1-1:1.0", root / "class/tty/null/device");
    }
    ~FakeSysfs() { fs::remove_all(root); }
    void SetIds(const std::string& vendor, const std::string& product, const std::string& serial)
    {
        const fs::path device = root / "devices/usb1/1-1";
        fs::create_directories(device / "1-1:1.0");
        std::ofstream(device / "idVendor") << vendor << "\n";
        std::ofstream(device / "idProduct") << product << "\n";
        std::ofstream(device / "serial") << serial << "\n";
        std::ofstream(device / "product") << "Uno\n";
        std::ofstream(device / "manufacturer") << "Board Maker\n";
    }
    std::string Tty() const { return (root / "class/tty").string(); }

private:
    fs::path root;
};

TEST(PortIdentity, UsbFactsComeFromTheDeviceAboveTheInterface)
{
    const FakeSysfs sysfs;
    const UsbFacts usb = ReadUsbFacts("/dev/null", sysfs.Tty());
    EXPECT_EQ(usb.vendorId, "2341");
    EXPECT_EQ(usb.productId, "0043");
    EXPECT_EQ(usb.serial, "75833353035351E0A1A1");
    EXPECT_EQ(usb.product, "Uno");
    EXPECT_EQ(usb.manufacturer, "Board Maker");
    EXPECT_EQ(ReadUsbFacts("/dev/zero", sysfs.Tty()).vendorId, ""); // not on USB
}

TEST(PortIdentity, BoardWithOtherUsbIdsIsAnotherBoard)
{
    FakeSysfs sysfs;
    DeviceFolders folders;
    folders.sysfsTty = sysfs.Tty();
    const PortIdentity board = IdentifyPort("/dev/null", folders);
    EXPECT_EQ(board.usb, "2341:0043 75833353035351E0A1A1");
    EXPECT_TRUE(SameBoardPresent(board, folders));
    sysfs.SetIds("2341", "0036", "75833353035351E0A1A1"); // its bootloader
    EXPECT_FALSE(SameBoardPresent(board, folders));
    sysfs.SetIds("2341", "0043", "0000"); // another board of the same kind
    EXPECT_FALSE(SameBoardPresent(board, folders));
}

TEST(PortIdentity, ByIdLinkIsFoundWhicheverNameOpenedThePort)
{
    PluggableBoard plug;
    plug.Plug();
    DeviceFolders folders;
    folders.byId = plug.Folder();
    for (const std::string& opened : {plug.LinkPath(), plug.Board().SlavePath()}) {
        SCOPED_TRACE(opened);
        const PortIdentity board = IdentifyPort(opened, folders);
        EXPECT_EQ(board.byIdLink, plug.LinkPath());
        EXPECT_EQ(ReturnPath(board), plug.LinkPath());
        EXPECT_TRUE(SameBoardPresent(board, folders));
    }
    const PortIdentity board = IdentifyPort(plug.Board().SlavePath(), folders);
    plug.Unplug();
    EXPECT_FALSE(SameBoardPresent(board, folders));
    plug.Plug("usb-Boot_Loader_0002-if00");
    EXPECT_FALSE(SameBoardPresent(board, folders));
    plug.Plug();
    EXPECT_TRUE(SameBoardPresent(board, folders));

    PseudoBoard unlinked;
    const PortIdentity plain = IdentifyPort(unlinked.SlavePath(), folders);
    EXPECT_EQ(plain.byIdLink, "");
    EXPECT_EQ(ReturnPath(plain), unlinked.SlavePath());
}

// Between the moments it names, the wait has nothing to look at: NextTry
// is when the board, seen and left alone, is tried; none while it is not seen.
TEST(Reconnect, TriesOnceTheBoardHasStayedForTheSettlingTimeAndAgainAfterARefusal)
{
    Reconnect reconnect;
    const Reconnect::Clock::time_point start{};
    reconnect.Begin();
    EXPECT_FALSE(reconnect.TimeToTry(false, start));
    EXPECT_FALSE(reconnect.NextTry());
    EXPECT_FALSE(reconnect.TimeToTry(true, start + 100ms));
    EXPECT_EQ(reconnect.NextTry(), start + 600ms);
    EXPECT_FALSE(reconnect.TimeToTry(true, start + 599ms));
    EXPECT_FALSE(reconnect.TimeToTry(false, start + 600ms)); // gone again: settling starts over
    EXPECT_FALSE(reconnect.NextTry());
    EXPECT_FALSE(reconnect.TimeToTry(true, start + 700ms));
    EXPECT_EQ(reconnect.NextTry(), start + 1200ms);
    EXPECT_TRUE(reconnect.TimeToTry(true, start + 1200ms));
    reconnect.TriedIn(start + 1200ms);
    EXPECT_EQ(reconnect.NextTry(), start + 2200ms);
    EXPECT_FALSE(reconnect.TimeToTry(true, start + 1500ms));
    EXPECT_TRUE(reconnect.TimeToTry(true, start + 2200ms));
    reconnect.Unsettle(); // another program opened or closed the port
    EXPECT_FALSE(reconnect.TimeToTry(true, start + 2300ms));
    EXPECT_EQ(reconnect.NextTry(), start + 2800ms);
    reconnect.Begin(); // a new wait forgets the last one's refusal
    EXPECT_FALSE(reconnect.TimeToTry(true, start + 3s));
    EXPECT_EQ(reconnect.NextTry(), start + 3500ms);
}

} // namespace
