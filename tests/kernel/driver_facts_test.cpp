// The facts the driver model states, measured on the real drivers: what
// TIOCOUTQ reads per pending transfer, the most a stalled driver holds,
// whether tcflush(TCOFLUSH) drops the queue, the closing wait, and what an
// interrupted close() leaves behind.

#include "driver_model.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// What the model says of the driver behind each pair of the rig.
struct Expected {
    const char* pair;
    DriverModel::Kind kind;
};
void PrintTo(const Expected& expected, std::ostream* out) { *out << expected.pair; }
constexpr Expected kPairs[] = {
    {"acm", DriverModel::Kind::CdcAcm},
    {"usbgen", DriverModel::Kind::ExactCount},
    {"uart", DriverModel::Kind::ExactCount},
    {"ftdi", DriverModel::Kind::ExactCount},
};

// The kernel's facts per pair until the model states them itself.
struct Facts {
    int transferSize;  // TIOCOUTQ per pending transfer (CDC-ACM), 0 for an exact count
    int mostHeld;      // TIOCOUTQ when a stalled driver takes no more
    bool flushDrops;   // tcflush(TCOFLUSH) empties the driver's queue
    int closingWaitCs; // TIOCGSERIAL closing_wait
};
Facts FactsOf(const RigPair& pair)
{
    if (pair.name == "acm") {
        const int transfer = 20 * PacketSize(pair);
        return {transfer, 16 * transfer, false, 3000};
    }
    if (pair.name == "usbgen")
        return {0, 4096 + 2 * 64, false, 3000};
    if (pair.name == "ftdi")
        return {0, 4096 + 2 * 256, false, 3000};
    return {0, 4095, true, 3000};
}

class DriverFacts : public testing::TestWithParam<Expected> {
protected:
    void SetUp() override
    {
        if (!FindPair(GetParam().pair, pair))
            GTEST_SKIP() << "this boot has no " << GetParam().pair << " pair";
        facts = FactsOf(pair);
        board = std::make_unique<RigBoard>(pair.board);
        device = OpenProgramSide(pair);
        ASSERT_GE(device, 0) << pair.program << ": " << std::strerror(errno);
    }
    void TearDown() override
    {
        if (device >= 0)
            InterruptedClose(); // what is still queued must not hold the next test for 30 s
    }
    // Callers return when it skipped or failed.
    void RequireStall()
    {
        if (!pair.CanStall())
            GTEST_SKIP() << pair.name << ": this board takes every byte, it cannot stall";
        StallBoard(pair, *board, device);
        ASSERT_EQ(Queued(device), 0) << "the board did not stall cleanly";
    }
    // close() with a timer signal armed for `after`; whether the signal came
    // while close() still waited.
    bool InterruptedClose(milliseconds after = milliseconds(1000))
    {
        struct sigaction onAlarm{};
        onAlarm.sa_handler = [](int) { alarmed = 1; }; // no SA_RESTART: the wait ends
        sigaction(SIGALRM, &onAlarm, nullptr);
        alarmed = 0;
        itimerval once{};
        once.it_value.tv_sec = after.count() / 1000;
        once.it_value.tv_usec = after.count() % 1000 * 1000;
        setitimer(ITIMER_REAL, &once, nullptr);
        close(device);
        device = -1;
        const bool waited = alarmed != 0;
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        return waited;
    }

    static volatile sig_atomic_t alarmed;
    RigPair pair;
    Facts facts{};
    std::unique_ptr<RigBoard> board;
    int device = -1;
};
volatile sig_atomic_t DriverFacts::alarmed = 0;

} // namespace

TEST_P(DriverFacts, ClosingWaitIsThirtySeconds)
{
    EXPECT_EQ(ClosingWaitCentiseconds(device), facts.closingWaitCs);
    EXPECT_EQ(facts.closingWaitCs, static_cast<int>(DriverModel::kClosingWaitSeconds * 100));
}

TEST_P(DriverFacts, EachPendingTransferReadsAsAWholeOne)
{
    if (facts.transferSize == 0)
        GTEST_SKIP() << pair.name << " counts bytes exactly";
    RequireStall();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(WriteSome(device, std::string(100, 'x')), 100u);
    EXPECT_EQ(Queued(device), facts.transferSize);
    ASSERT_EQ(WriteSome(device, std::string(100, 'x')), 100u);
    EXPECT_EQ(Queued(device), 2 * facts.transferSize);
}

TEST_P(DriverFacts, AStalledDriverHoldsSoMuchAtMost)
{
    if (!pair.CanStall()) {
        // Nothing stays queued on this board for long; what the driver
        // holds while it is flooded still never passes its limit.
        int most = 0;
        for (int i = 0; i < 200; ++i) {
            WriteSome(device, std::string(30000, 'x'));
            most = std::max(most, Queued(device));
        }
        EXPECT_LE(most, facts.mostHeld);
        return;
    }
    RequireStall();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string block(4096, 'x');
    std::size_t taken = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::size_t now = WriteSome(device, block);
            taken += now;
            return now == 0;
        },
        seconds(10)))
        << "the driver kept taking bytes: " << taken;
    EXPECT_EQ(Queued(device), facts.mostHeld) << taken << " bytes taken";
    if (facts.transferSize != 0) {
        // Every write takes a transfer of its own, however small.
        tcflush(device, TCOFLUSH);
        InterruptedClose();
        device = OpenProgramSide(pair);
        ASSERT_GE(device, 0);
        int writes = 0;
        while (writes < 1000 && WriteSome(device, std::string(100, 'x')) == 100)
            ++writes;
        EXPECT_EQ(writes * facts.transferSize, facts.mostHeld);
    }
}

TEST_P(DriverFacts, TcflushDropsTheQueueOnlyWhereTheModelSaysSo)
{
    RequireStall();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_GT(WriteSome(device, std::string(1000, 'x')), 0u);
    const int before = Queued(device);
    ASSERT_GT(before, 0);
    tcflush(device, TCOFLUSH);
    EXPECT_EQ(Queued(device), facts.flushDrops ? 0 : before);
}

TEST_P(DriverFacts, CloseWaitsForTheBoardUntilASignalEndsItAndDropsWhatWaited)
{
    RequireStall();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_GT(WriteSome(device, std::string(1000, 'S')), 0u);
    ASSERT_GT(Queued(device), 0);
    EXPECT_TRUE(InterruptedClose()) << "close() returned before the signal: it did not wait";

    device = OpenProgramSide(pair);
    EXPECT_GE(device, 0) << "the port stayed taken after the interrupted close: " << std::strerror(errno);
    board->Open();
    const std::string later = board->ReadUntilQuiet(milliseconds(1000), seconds(10));
    EXPECT_EQ(later.find('S'), std::string::npos) << "stale bytes reached the board";
}

// Root could shorten it; the user the program runs as cannot.
TEST_P(DriverFacts, AnOrdinaryUserCannotShortenTheClosingWait)
{
    User user;
    ASSERT_TRUE(TestUser(user)) << "KERNEL_TEST_USER names no ordinary user";
    const bool refused = AsUser(user, [this] {
        const int own = OpenProgramSide(pair);
        serial_struct info{};
        if (own < 0 || ioctl(own, TIOCGSERIAL, &info) != 0)
            return false;
        info.closing_wait = ASYNC_CLOSING_WAIT_NONE;
        const bool denied = ioctl(own, TIOCSSERIAL, &info) != 0 && errno == EPERM;
        close(own);
        return denied;
    });
    EXPECT_TRUE(refused);
}

INSTANTIATE_TEST_SUITE_P(Pairs, DriverFacts, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<Expected>& info) { return std::string(info.param.pair); });
