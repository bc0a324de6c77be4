// The system refuses a new thread (process or user limit reached): every
// place that starts one carries on without it.

#include "base/thread_start.h"
#include "console/debug_console.h"
#include "console/log.h"
#include "link/serial.h"
#include "link/udp_server.h"
#include "output_capture.h"
#include "pseudo_board.h"
#include "recording_terminal.h"
#include "udp_port_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// What std::thread does when pthread_create fails with EAGAIN.
std::thread Refuse(std::function<void()>)
{
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "Resource temporarily unavailable");
}

class RefusedThreadTest : public testing::Test {
protected:
    void SetUp() override { UseThreadMaker(Refuse); }
    void TearDown() override
    {
        UseThreadMaker(nullptr);
        UseTerminal(LaunchXterm);
    }
};

std::atomic<int> callbacks{0};
int Count(const char*, int)
{
    ++callbacks;
    return 0;
}

} // namespace

TEST_F(RefusedThreadTest, SerialOpensWithoutReceivingAndStillWrites)
{
    PseudoBoard board;
    Serial serial;
    serial.SetCallback(Count);
    callbacks = 0;
    const OutputCapture capture;
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    EXPECT_EQ(serial.Write("{DET}", 5), 5);
    EXPECT_EQ(board.Receive(1000ms), "{DET}");
    board.Send("{F01}");
    std::this_thread::sleep_for(1500ms); // past the time a receive thread would take
    EXPECT_EQ(callbacks, 0);
    serial.Close();
    const std::string log = capture.Text();
    EXPECT_NE(log.find(board.SlavePath() + " opened sexyfully"), std::string::npos) << log;
    EXPECT_EQ(log.find("RX thread"), std::string::npos) << log;
    EXPECT_EQ(log.find("ReadingThread"), std::string::npos) << log;

    // Once threads are granted again, the next Open receives as usual.
    UseThreadMaker(nullptr);
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    board.Send("{F01}");
    for (int i = 0; i < 500 && callbacks == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_GT(callbacks, 0);
    serial.Close();
}

TEST_F(RefusedThreadTest, UdpStartFailsAndReleasesItsSocket)
{
    constexpr int kPort = 47126;
    UdpServer server;
    EXPECT_EQ(server.Start(kPort), -1);
    EXPECT_FALSE(server.Running());
    EXPECT_TRUE(UdpPortIsFree(kPort));
    server.Stop();
    UseThreadMaker(nullptr);
    EXPECT_EQ(server.Start(kPort), 0);
    server.Stop();
}

TEST_F(RefusedThreadTest, ConsoleIsNotOpenedAndItsTerminalIsReaped)
{
    char log[] = "/tmp/helper-console-XXXXXX";
    close(mkstemp(log));
    pid_t terminal = -1;
    const TerminalLauncher record = RecordingTerminal(log);
    UseTerminal([&terminal, record](int master, const std::string& slave) {
        return terminal = record(master, slave);
    });
    EXPECT_FALSE(OpenDebugConsole(nullptr));
    ASSERT_GT(terminal, 0);
    // Reaped: no such child any more.
    EXPECT_EQ(waitpid(terminal, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Nothing is shown anywhere, and output still goes where it went.
    const std::string printed = CaptureOutput([] {
        SetConsoleColour(ConsoleColour::PortFailed);
        LogLine("still here\n");
    });
    EXPECT_EQ(printed, "still here\n");
    EXPECT_EQ(ReadFile(log), "");
    unlink(log);
}
