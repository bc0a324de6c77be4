// Line settings, port discovery and the UDP server, without any window.

#include "udp_port_probe.h"
#include "link/line_settings.h"
#include "link/port_list.h"
#include "link/udp_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The flags in `cooked` are set so the test can see each one cleared. CS7, parity, hardware flow
// control and hang-up give way to CS8 with two stop bits, CLOCAL and CREAD. VMIN and VTIME of 0
// make read return at once with whatever is waiting.
TEST(LineSettings, RawEightBitsNoParityTwoStopBitsNoFlowControl)
{
    termios cooked{};
    cooked.c_iflag = ICRNL | IXON | IXOFF | INPCK | ISTRIP;
    cooked.c_oflag = OPOST | ONLCR;
    cooked.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
    cooked.c_cflag = CS7 | PARENB | CRTSCTS | HUPCL;
    cooked.c_cc[VMIN] = 1;
    const termios t = MakeLineSettings(cooked);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CRTSCTS | HUPCL), 0u);
    EXPECT_EQ(t.c_cflag & (CSTOPB | CLOCAL | CREAD), static_cast<tcflag_t>(CSTOPB | CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF | INPCK | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

// A rate with a termios constant maps to it; 250000 and 0 have none and give 0.
TEST(LineSettings, StandardRatesHaveTheirConstants)
{
    EXPECT_EQ(StandardSpeed(9600), static_cast<speed_t>(B9600));
    EXPECT_EQ(StandardSpeed(115200), static_cast<speed_t>(B115200));
    EXPECT_EQ(StandardSpeed(250000), 0u);
    EXPECT_EQ(StandardSpeed(0), 0u);
}

// A sysfs tty folder made of plain files and links.
class FakeSysfs : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep folders of parallel runs and of different tests apart,
        // and remove_all clears any leftovers.
        root = fs::temp_directory_path() / ("helper-sysfs-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "drivers" / "usb");
    }
    void TearDown() override { fs::remove_all(root); }

    // A port is a folder with a device subfolder, an optional driver link into drivers/usb and an
    // optional type file.
    void AddPort(const std::string& name, bool driver, const char* type = nullptr) const
    {
        fs::create_directories(root / name / "device");
        if (driver)
            fs::create_directory_symlink(root / "drivers" / "usb", root / name / "device" / "driver");
        if (type)
            std::ofstream(root / name / "type") << type << "\n";
    }

    fs::path root;
};

// tty1 has no driver link and ttyS0 has type "0", so both are left out. The four others come back
// sorted with digit runs as numbers, putting ttyUSB2 before ttyUSB10.
TEST_F(FakeSysfs, ListsPresentPortsInNaturalOrder)
{
    AddPort("ttyUSB10", true);
    AddPort("ttyUSB2", true);
    AddPort("ttyACM0", true);
    AddPort("ttyS0", true, "0"); // an empty UART slot
    AddPort("ttyS1", true, "4");
    AddPort("tty1", false); // a virtual console: no driver
    std::string text;
    EXPECT_EQ(ListPorts(text, root.string()), 4);
    EXPECT_EQ(text, "ttyACM0\nttyS1\nttyUSB2\nttyUSB10\n");
}

TEST_F(FakeSysfs, NoPortsOrNoFolderListNothing)
{
    std::string text;
    EXPECT_EQ(ListPorts(text, root.string()), 0);
    // A folder that does not exist counts as zero ports rather than an error, and text stays
    // empty.
    EXPECT_EQ(ListPorts(text, (root / "missing").string()), 0);
    EXPECT_EQ(text, "");
}

// "ttyS2" sorts before "ttyS10" because 2 < 10. Where the letters differ, plain character order
// rules, so rfcomm comes before tty and ttyS before ttyUSB.
TEST(NaturalLess, DigitRunsCompareAsNumbers)
{
    std::vector<std::string> names = {"ttyUSB10", "ttyS2", "ttyUSB2", "ttyACM0", "ttyUSB1", "rfcomm0", "ttyS10"};
    std::sort(names.begin(), names.end(), NaturalLess);
    EXPECT_EQ(names, (std::vector<std::string>{"rfcomm0", "ttyACM0", "ttyS2", "ttyS10", "ttyUSB1",
                                               "ttyUSB2", "ttyUSB10"}));
}

// ---- UDP server ----------------------------------------------------------------

std::mutex datagramLock;
// Filled by the server's thread through RecordDatagram and read by the test thread, always under
// datagramLock. It is global, so each test clears it first.
std::vector<int> datagramLengths;

int RecordDatagram(char*, int length)
{
    const std::lock_guard<std::mutex> hold(datagramLock);
    datagramLengths.push_back(length);
    return 0;
}

// Sends `length` bytes of 'x' to the loopback address; a failed send is ignored.
void SendDatagram(int port, std::size_t length)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::vector<char> bytes(length, 'x');
    sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(s);
}

// Polls up to 1000 × 5 ms = 5 s for `count` entries and returns what has arrived either way, so a
// shortfall shows up in the comparison.
std::vector<int> ReceivedLengths(std::size_t count)
{
    for (int i = 0; i < 1000; ++i) {
        {
            const std::lock_guard<std::mutex> hold(datagramLock);
            if (datagramLengths.size() >= count)
                return datagramLengths;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::lock_guard<std::mutex> hold(datagramLock);
    return datagramLengths;
}

TEST(UdpServer, TakesInDatagramsCuttingLongOnesAndSurvivingEmptyOnes)
{
    datagramLengths.clear();
    UdpServer server;
    server.SetCallback(RecordDatagram);
    const int port = FreeUdpPort();
    ASSERT_EQ(server.Start(port), 0);
    for (std::size_t length : {0, 1, 2048, 5000, 65000, 7})
        SendDatagram(port, length);
    // Six datagrams go out but five are expected: the empty one is not passed on, and 2048, 5000
    // and 65000 bytes all arrive cut to 2048.
    EXPECT_EQ(ReceivedLengths(5), (std::vector<int>{1, 2048, 2048, 2048, 7}));
    server.Stop();
    EXPECT_TRUE(UdpPortIsFree(port));
}

TEST(UdpServer, AFloodIsTakenInAndStopStillEndsIt)
{
    datagramLengths.clear();
    UdpServer server;
    server.SetCallback(RecordDatagram);
    const int port = FreeUdpPort();
    ASSERT_EQ(server.Start(port), 0);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        while (!stop)
            SendDatagram(port, 100);
    });
    EXPECT_GE(ReceivedLengths(100).size(), 100u);
    // Stop returns while the flood goes on; how long it takes is measured
    // in scripts/bench.
    server.Stop();
    EXPECT_TRUE(UdpPortIsFree(port));
    // The flood stops only after Stop has returned, so Stop has to end the server while datagrams
    // keep coming.
    stop = true;
    flood.join();
}

TEST(UdpServer, StartsAndStopsAgainOnTheSamePort)
{
    UdpServer server;
    // Stop before any Start must return without error.
    server.Stop(); // before any Start: nothing to release
    const int port = FreeUdpPort();
    // 100 cycles on one port: each Start must bind again, and each Stop must free the port.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(server.Start(port), 0) << "cycle " << i;
        EXPECT_FALSE(UdpPortIsFree(port));
        server.Stop();
        EXPECT_TRUE(UdpPortIsFree(port));
    }
}

TEST(UdpServer, PortInUseFailsAndOnlyTheLow16BitsCount)
{
    UdpServer first, second;
    const int port = FreeUdpPort();
    // port + 65536 binds the same port as `port`, since only the low 16 bits count. A second Start
    // on it fails with -1 and leaves that server not running until the first one stops.
    ASSERT_EQ(first.Start(port + 65536), 0);
    EXPECT_FALSE(UdpPortIsFree(port));
    EXPECT_EQ(second.Start(port), -1);
    EXPECT_FALSE(second.Running());
    first.Stop();
    EXPECT_EQ(second.Start(port), 0);
}

} // namespace
