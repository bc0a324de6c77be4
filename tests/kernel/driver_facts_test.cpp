// The facts the driver model states (kDriverFacts), measured on the real
// drivers: the closing wait, what TIOCOUTQ reads, the most a stalled driver
// holds, whether tcflush(TCOFLUSH) empties it, that close() waits until a
// signal ends the wait and what it leaves behind, and that an ordinary user
// cannot shorten the wait. And what inotify tells of the port's node in
// devtmpfs, which the program's watch on its port relies on.

#include "driver_model.h"
#include "link/port_watch.h"
#include "node_events.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <memory>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The rig's pairs (tests/kernel/README.md), and those whose board can stop
// taking bytes: QEMU's FT232 takes whatever is sent, so ftdi's never does.
constexpr const char* kPairs[] = {"acm", "usbgen", "uart", "ftdi"};
constexpr const char* kStallingPairs[] = {"acm", "usbgen", "uart"};

bool CanStall(const RigPair& pair)
{
    return std::find(std::begin(kStallingPairs), std::end(kStallingPairs), pair.name) != std::end(kStallingPairs);
}

// What the model says of the driver behind a pair.
const DriverFacts& ModelOf(const RigPair& pair)
{
    if (pair.name == "acm")
        return FactsOf(PacketSize(pair) == 512 ? DriverKind::CdcAcmHighSpeed : DriverKind::CdcAcm);
    if (pair.name == "usbgen")
        return FactsOf(DriverKind::UsbSerial);
    if (pair.name == "ftdi")
        return FactsOf(DriverKind::Ftdi);
    return FactsOf(DriverKind::Uart);
}

class KernelFacts : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // A boot without one of its pairs would leave that driver untested.
        ASSERT_TRUE(FindPair(GetParam(), pair)) << "this boot has no " << GetParam() << " pair";
        model = &ModelOf(pair);
        board = std::make_unique<RigBoard>(pair.board);
        device = OpenProgramSide(pair);
        ASSERT_GE(device, 0) << pair.program << ": " << std::strerror(errno);
    }
    void TearDown() override
    {
        if (device >= 0)
            InterruptedClose(); // what is still queued must not hold the next test for 30 s
    }
    // Callers return when it failed.
    void StallTheBoard()
    {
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
    const DriverFacts* model = nullptr;
    std::unique_ptr<RigBoard> board;
    int device = -1;
};
volatile sig_atomic_t KernelFacts::alarmed = 0;

// The facts that need a board that has stopped taking bytes.
class StalledKernelFacts : public KernelFacts {};

} // namespace

TEST_P(KernelFacts, ClosingWait)
{
    EXPECT_EQ(ClosingWaitCentiseconds(device), model->closingWaitCs) << model->name;
}

// TIOCOUTQ reads every pending transfer as a whole one, or the bytes waiting.
TEST_P(StalledKernelFacts, WhatTheQueueReads)
{
    StallTheBoard();
    if (HasFatalFailure())
        return;
    for (int writes = 1; writes <= 2; ++writes) {
        ASSERT_EQ(WriteSome(device, std::string(100, 'x')), 100u);
        const std::size_t each = model->transferSize ? model->transferSize : 100;
        EXPECT_EQ(Queued(device), model->countsOutput ? writes * static_cast<int>(each) : 0)
            << model->name << " after " << writes << " writes of 100 bytes";
    }
}

TEST_P(KernelFacts, AStalledDriverHoldsSoMuchAtMost)
{
    if (!CanStall(pair)) {
        // Nothing stays queued on this board for long; what the driver
        // holds while it is flooded still never passes its limit.
        int most = 0;
        for (int i = 0; i < 200; ++i) {
            WriteSome(device, std::string(30000, 'x'));
            most = std::max(most, Queued(device));
        }
        EXPECT_LE(most, static_cast<int>(model->holdsAtMost)) << model->name;
        return;
    }
    StallTheBoard();
    if (HasFatalFailure())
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
    EXPECT_EQ(Queued(device), static_cast<int>(model->holdsAtMost)) << model->name << ": " << taken << " bytes taken";
    if (model->transferSize != 0) {
        // Every write takes a transfer of its own, however small.
        tcflush(device, TCOFLUSH);
        InterruptedClose();
        device = OpenProgramSide(pair);
        ASSERT_GE(device, 0);
        int writes = 0;
        while (writes < 1000 && WriteSome(device, std::string(100, 'x')) == 100)
            ++writes;
        EXPECT_EQ(writes, static_cast<int>(model->transfers)) << model->name;
    }
}

TEST_P(StalledKernelFacts, TcflushDropsTheQueueOnlyWhereTheModelSaysSo)
{
    StallTheBoard();
    if (HasFatalFailure())
        return;
    ASSERT_GT(WriteSome(device, std::string(1000, 'x')), 0u);
    const int before = Queued(device);
    ASSERT_GT(before, 0);
    tcflush(device, TCOFLUSH);
    EXPECT_EQ(Queued(device), model->flushEmpties ? 0 : before) << model->name;
}

TEST_P(StalledKernelFacts, CloseWaitsForTheBoardUntilASignalEndsItAndDropsWhatWaited)
{
    StallTheBoard();
    if (HasFatalFailure())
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
TEST_P(KernelFacts, AnOrdinaryUserCannotShortenTheClosingWait)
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

// The program's watch, made after its open, is told another user's open and
// close of the port and the program's own close, but not its writes; a watch
// on writes is told them.
TEST_P(KernelFacts, TheNodeTellsOtherProgramsOpensAndClosesAndTheProgramsWrites)
{
    User user;
    ASSERT_TRUE(TestUser(user)) << "KERNEL_TEST_USER names no ordinary user";
    PortWatch watch(pair.program);
    const NodeEvents node(pair.program);
    ASSERT_TRUE(node.Watching());
    board->Open(); // takes what is written
    ASSERT_EQ(WriteSome(device, "{DET}"), 5u);
    EXPECT_FALSE(watch.TakeEvents());

    const bool opened = AsUser(user, [this] {
        const int other = open(pair.program.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return other >= 0 && close(other) == 0;
    });
    ASSERT_TRUE(opened) << "the user could not open " << pair.program;
    EXPECT_TRUE(watch.TakeEvents());
    EXPECT_TRUE(watch.OpenedByOthers());
    EXPECT_FALSE(watch.AllClosed());

    using Kind = NodeEvents::Kind;
    const std::vector<Kind> told = {Kind::Write, Kind::Open, Kind::Close, Kind::Close};
    const auto kinds = [&node] {
        std::vector<Kind> seen;
        for (const NodeEvents::Event& event : node.Events())
            seen.push_back(event.kind);
        return seen;
    };
    // inotify tells a close that follows an unread close as one with it
    // (port_watch.h): the other user's close is read before the program's.
    EXPECT_TRUE(WaitUntil([&] { return kinds().size() >= told.size() - 1; }, seconds(10)));
    InterruptedClose();
    EXPECT_TRUE(watch.TakeEvents());
    EXPECT_TRUE(watch.AllClosed());
    EXPECT_TRUE(WaitUntil([&] { return kinds().size() >= told.size(); }, seconds(10)));
    EXPECT_TRUE(kinds() == told) << kinds().size() << " events";
}

const auto kPairName = [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); };
INSTANTIATE_TEST_SUITE_P(Pairs, KernelFacts, testing::ValuesIn(kPairs), kPairName);
INSTANTIATE_TEST_SUITE_P(Pairs, StalledKernelFacts, testing::ValuesIn(kStallingPairs), kPairName);
