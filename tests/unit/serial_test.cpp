// The serial link against a pseudo-terminal standing in for the board.

#include "output_capture.h"
#include "pseudo_board.h"
#include "driver_model.h"
#include "link/pending_transfers.h"
#include "link/port_closer.h"
#include "link/serial.h"
#include "link/serial_rate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <mutex>
#include <optional>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// What the receive callback saw, for the test to look at.
struct Received {
    std::mutex lock;
    std::string bytes;
    std::vector<int> chunks;
    Clock::time_point first{};
    std::atomic<int> calls{0};
};
Received* received = nullptr;

int Record(const char* data, int count)
{
    const std::lock_guard<std::mutex> hold(received->lock);
    if (received->chunks.empty())
        received->first = Clock::now();
    received->bytes.append(data, static_cast<std::size_t>(count));
    received->chunks.push_back(count);
    ++received->calls;
    return 0;
}

int OpenDescriptors()
{
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (readdir(folder))
        ++count;
    closedir(folder);
    return count;
}

class SerialTest : public testing::Test {
protected:
    void SetUp() override { received = &seen; }
    void TearDown() override { received = nullptr; }

    // Waits until `predicate` holds, up to `limit`.
    template <class Predicate>
    static bool WaitFor(Predicate predicate, std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (!predicate()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    std::size_t BytesSeen()
    {
        const std::lock_guard<std::mutex> hold(seen.lock);
        return seen.bytes.size();
    }

    Received seen;
    PseudoBoard board;
    Serial serial;
};

TEST_F(SerialTest, OpenAppliesTheBoardsLineSettings)
{
    for (int baud : {115200, 9600, 250000}) {
        SCOPED_TRACE(baud);
        ASSERT_EQ(serial.Open(board.SlavePath().c_str(), baud), 1);
        termios t{};
        ASSERT_EQ(tcgetattr(board.Master(), &t), 0);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & (PARENB | CRTSCTS), 0u);
        EXPECT_NE(t.c_cflag & CSTOPB, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(ReadLineSpeed(board.Master()), baud);
        serial.Close();
    }
}

TEST_F(SerialTest, OpenAndThreadLogTheirSteps)
{
    const OutputCapture capture;
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    ASSERT_TRUE(WaitFor([&] { return capture.Text().find("DTR on result") != std::string::npos; }, 5000ms));
    serial.Close();
    const std::string log = capture.Text();
    const std::string path = board.SlavePath();
    EXPECT_NE(log.find("Serial::Open(): " + path + " opened sexyfully handle="), std::string::npos) << log;
    EXPECT_NE(log.find("Serial::Open(): RX thread has been created ("), std::string::npos) << log;
    // A pseudo-terminal has no DTR line: both results are 0 there.
    for (const char* line : {"Serial::ReadingThread(): Started\n", "DTR off result: 0\n",
                             "DTR on result: 0\n", "Serial::ReadingThread(): Finished\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " missing from\n" << log;
    EXPECT_LT(log.find("DTR off"), log.find("DTR on"));
}

TEST_F(SerialTest, DeliversEverythingInOrderInChunksOfAtMost1000Bytes)
{
    serial.SetCallback(Record);
    const auto opened = Clock::now();
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    std::string sent;
    for (int i = 0; i < 2500; ++i)
        sent += static_cast<char>('A' + i % 26);
    board.Send(sent); // waits in the port during the reset pulse
    ASSERT_TRUE(WaitFor([&] { return BytesSeen() >= sent.size(); }, 3000ms));
    serial.Close();
    const std::lock_guard<std::mutex> hold(seen.lock);
    EXPECT_EQ(seen.bytes, sent);
    EXPECT_GE(seen.chunks.size(), 3u);
    for (int chunk : seen.chunks)
        EXPECT_LE(chunk, 1000);
    EXPECT_GE(seen.first - opened, 950ms) << "nothing is read during the reset pulse";
}

// How quickly Close returns is measured in scripts/bench.
TEST_F(SerialTest, CloseEndsTheThreadAndNoCallbackFollows)
{
    serial.SetCallback(Record);
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    board.Send("x");
    ASSERT_TRUE(WaitFor([&] { return BytesSeen() == 1; }, 5000ms));
    serial.Close();
    const int calls = seen.calls;
    board.Send("more");
    // Nothing to wait for: a thread that outlived Close would call back
    // within this time.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(seen.calls, calls);

    // Closing during the reset pulse ends the thread too.
    const OutputCapture capture;
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    serial.Close();
    EXPECT_NE(capture.Text().find("Serial::ReadingThread(): Finished"), std::string::npos) << capture.Text();
}

TEST_F(SerialTest, UnpluggedBoardIsSeenAsVanishedUntilThePortIsLetGo)
{
    const OutputCapture capture;
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    ASSERT_TRUE(WaitFor([&] { return capture.Text().find("DTR on result") != std::string::npos; }, 5000ms));
    EXPECT_FALSE(serial.Vanished());
    board.Unplug();
    EXPECT_TRUE(WaitFor([&] { return serial.Vanished(); }, 5000ms));
    EXPECT_TRUE(WaitFor([&] { return capture.Text().find("Finished") != std::string::npos; }, 5000ms));
    EXPECT_EQ(serial.Write("{DET}", 5), -1);
    serial.Close();
    EXPECT_FALSE(serial.Vanished());
}

TEST_F(SerialTest, BoardUnpluggedDuringTheResetPulseIsSeenAsVanished)
{
    const OutputCapture capture;
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    board.Unplug(); // the thread is still pulsing DTR, nothing is read yet
    EXPECT_TRUE(WaitFor([&] { return serial.Vanished(); }, 5000ms));
    EXPECT_TRUE(WaitFor([&] { return capture.Text().find("Finished") != std::string::npos; }, 5000ms));
    serial.Close();
}

TEST_F(SerialTest, PortsThatCannotBeOpenedSayWhy)
{
    struct Case {
        std::string name;
        const char* reason;
        std::string holderLine;
    };
    // Another holder of the port; being this process, it cannot be named.
    const int holder = open(board.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    const Case cases[] = {
        {"/dev/no-such-port", "No such file or directory", ""},
        {"no-such-port", "No such file or directory", ""},
        {board.SlavePath(), "Device or resource busy",
         "Serial::Open(): " + board.SlavePath() + " is in use by another program\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name.find('/') == std::string::npos ? "/dev/" + c.name : c.name;
        const std::string log = CaptureOutput([&] { EXPECT_EQ(serial.Open(c.name.c_str(), 115200), 0); });
        EXPECT_EQ(log, "Serial::Open(): " + path + " could not be opened.\nSerial::Open(): reason: " +
                           c.reason + "\n" + c.holderLine);
    }
    close(holder);
}

TEST_F(SerialTest, SomethingThatIsNoSerialPortFailsConfigurationAndIsReleased)
{
    char path[] = "/tmp/helper-not-a-port-XXXXXX";
    close(mkstemp(path));
    const int before = OpenDescriptors();
    const std::string log = CaptureOutput([&] { EXPECT_EQ(serial.Open(path, 115200), 0); });
    EXPECT_NE(log.find(std::string(path) + " opened sexyfully"), std::string::npos) << log;
    EXPECT_EQ(log.find("RX thread"), std::string::npos) << log;
    EXPECT_EQ(OpenDescriptors(), before);
    unlink(path);
    EXPECT_EQ(serial.Open("/tmp", 115200), 0);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(SerialTest, WritesGoOutWholeAndAStuckBoardIsReportedWithoutWaiting)
{
    ASSERT_EQ(serial.Open(board.SlavePath().c_str(), 115200), 1);
    EXPECT_EQ(serial.Write("{DET}", 5), 5);
    EXPECT_EQ(board.Receive(200ms), "{DET}");

    // The board stops reading: the port fills, frames are skipped, and once
    // nothing moves for the write time-out the write fails. No call waits
    // for the board to read (how long a call takes is measured in
    // scripts/bench); no frame goes out in part (below).
    // A short frame keeps the time-out (100 ms a byte + 200 ms) short.
    const std::string frame = "{LED" + std::string(15, '1') + "}";
    int skipped = 0, failed = 0;
    while (serial.Write(frame.data(), static_cast<int>(frame.size())) > 0) {
    }
    const auto start = Clock::now();
    while (failed == 0 && Clock::now() - start < 30s) {
        const int result = serial.Write(frame.data(), static_cast<int>(frame.size()));
        skipped += result == 0;
        failed += result == -1;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(failed, 1);

    // Reading again: every frame the board sees is whole.
    std::string seenByBoard;
    for (int i = 0; i < 20; ++i) {
        seenByBoard += board.Drain();
        serial.Write(frame.data(), static_cast<int>(frame.size()));
        std::this_thread::sleep_for(20ms);
    }
    seenByBoard += board.Receive(100ms);
    ASSERT_FALSE(seenByBoard.empty());
    ASSERT_EQ(seenByBoard.size() % frame.size(), 0u);
    for (std::size_t at = 0; at < seenByBoard.size(); at += frame.size())
        EXPECT_EQ(seenByBoard.compare(at, frame.size(), frame), 0) << "frame at " << at;
}

} // namespace

// The write path against models of the serial drivers: what a real driver
// answers, with the line's time in the test's hands.
namespace {

class SerialOnDriverTest : public testing::Test {
protected:
    // A fresh driver of this kind behind a port opened at `baud`.
    DriverModel& Open(DriverKind driver, int baud)
    {
        serial.Close();
        FinishEndingPorts(); // the last model's port is released before it goes
        model.emplace(driver, baud);
        serial.UsePortIo(*model);
        EXPECT_EQ(serial.Open(board.SlavePath().c_str(), baud), 1);
        return *model;
    }

    void TearDown() override
    {
        serial.Close();
        FinishEndingPorts();
    }

    PseudoBoard board;
    std::optional<DriverModel> model; // outlives the port's last close
    Serial serial;
};

} // namespace

TEST_F(SerialOnDriverTest, AFrameThePortTakesInPartGoesOnFirstAndWhole)
{
    DriverModel& model = Open(DriverKind::Uart, 9600);
    const std::string frame = "{LED" + std::string(1024, '1') + "}";
    const int length = static_cast<int>(frame.size());
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(serial.Write(frame.data(), length), length) << "the port has the frame " << i;
    EXPECT_EQ(model.Waiting(), model.Facts().holdsAtMost); // the fourth only in part
    EXPECT_EQ(serial.Write("{DET}", 5), 0) << "the rest of the fourth frame goes first";
    EXPECT_GT(serial.Backlog(), static_cast<double>(model.Facts().holdsAtMost));
    while (serial.SendPending() == 0)
        model.Advance(std::chrono::milliseconds(20));
    EXPECT_EQ(serial.Write("{DET}", 5), 5);
    model.Advance(std::chrono::seconds(10));
    EXPECT_EQ(model.Delivered(), frame + frame + frame + frame + "{DET}");
}

TEST_F(SerialOnDriverTest, ABoardThatTakesNothingFailsTheWriteAfterItsTimeOutAndClosingCutsTheWaitShort)
{
    for (const DriverFacts& driver : kDriverFacts) {
        SCOPED_TRACE(driver.name);
        DriverModel& model = Open(driver.kind, 115200);
        model.StopTaking(true);
        const std::string frame = "{LED" + std::string(15, '1') + "}"; // time-out 2.2 s
        // What the driver takes before it is full: a transfer each, or
        // frames up to its buffer, the last in part.
        const std::size_t frames = driver.transferSize > 0 ? driver.transfers : (driver.holdsAtMost + 19) / 20;
        for (std::size_t i = 0; i < frames; ++i)
            ASSERT_EQ(serial.Write(frame.data(), 20), 20);
        // Full: the write returns at once with nothing taken, until the
        // time-out has passed without the port taking a byte.
        int result = 0;
        int ticks = 0;
        for (; ticks < 200 && (result = serial.Write(frame.data(), 20)) == 0; ++ticks)
            model.Advance(std::chrono::milliseconds(20));
        EXPECT_EQ(result, -1);
        EXPECT_GE(ticks, 2200 / 20) << "not before the time-out";
        // The driver holds output that will never go: its close() is cut
        // short instead of waiting the closing wait out.
        serial.Close();
        FinishEndingPorts();
        EXPECT_EQ(model.Closes(), 1);
        EXPECT_EQ(model.LastCloseInterrupted(), !driver.flushEmpties && driver.closingWaitCs > 0);
        EXPECT_EQ(model.Waiting(), 0u);
    }
}

// A driver that counts transfers: which of ours wait, and the board's pace.
TEST(PendingTransfersTest, CountsTheBytesOfPendingTransfersAndLearnsThePaceFromThoseThatComplete)
{
    using namespace std::chrono_literals;
    PendingTransfers transfers(1280);
    PendingTransfers::Clock::time_point now{};
    transfers.Seen(0, now);
    transfers.Handed(100);
    transfers.Handed(3000); // split: 1280, 1280, 440
    EXPECT_EQ(transfers.Bytes(), 3100u);
    EXPECT_FALSE(transfers.Pace()) << "nothing seen yet";
    now += 1s;
    transfers.Seen(2, now); // the first two are done
    EXPECT_EQ(transfers.Bytes(), 1720u);
    ASSERT_TRUE(transfers.Pace());
    EXPECT_DOUBLE_EQ(*transfers.Pace(), 1380);
    now += 1s;
    transfers.Seen(2, now); // the board took nothing
    EXPECT_DOUBLE_EQ(*transfers.Pace(), 690);
    transfers.Forget();
    EXPECT_EQ(transfers.Bytes(), 0u);
    EXPECT_FALSE(transfers.Pace());
}
