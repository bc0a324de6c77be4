/*
 * Simulates a tty driver taking bytes from the line discipline and a board draining them at a set
 * byte rate on a clock moved only by Advance. Write calls DriverTakes until it takes nothing. The
 * queue holds either separate fixed-size transfers or one growing buffer, depending on the
 * driver's facts. QueuedBytes, DiscardOutput and Close answer as the driver's TIOCOUTQ, flush and
 * close would. Close also records which thread closed and how often.
 */
#include "driver_model.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>
#include <unistd.h>

const std::array<DriverFacts, 6> kDriverFacts = {{
    {DriverKind::PseudoTerminal, "pseudo-terminal", 0, 0, 20 * 1024, false, false, 0},
    {DriverKind::CdcAcm, "cdc_acm", 20 * 64, 16, 16 * 20 * 64, true, false, 3000},
    {DriverKind::CdcAcmHighSpeed, "cdc_acm high speed", 20 * 512, 16, 16 * 20 * 512, true, false, 3000},
    {DriverKind::UsbSerial, "usb-serial", 0, 0, 4096 + 2 * 64, true, false, 3000},
    {DriverKind::Ftdi, "ftdi_sio", 0, 0, 4096 + 2 * 256, true, false, 3000},
    {DriverKind::Uart, "8250", 0, 0, 4095, true, true, 3000},
}};

// Indexed by enum value, so the table's rows must stay in DriverKind's order.
const DriverFacts& FactsOf(DriverKind kind) { return kDriverFacts[static_cast<std::size_t>(kind)]; }

DriverModel::DriverModel(const DriverFacts& driver, double pace) : facts(driver), bytesPerSecond(pace) {}

// For example, 115200 baud gives about 10473 bytes per second.
DriverModel::DriverModel(DriverKind kind, int baud) : DriverModel(FactsOf(kind), baud / 11.0) {}

DriverModel DriverModel::NativeUsbBoard(double pace) { return DriverModel(FactsOf(DriverKind::CdcAcm), pace); }

std::size_t DriverModel::Waiting() const
{
    std::size_t bytes = 0;
    for (const std::string& part : queue)
        bytes += part.size();
    return bytes;
}

void DriverModel::Advance(Clock::duration time)
{
    now += time;
    if (boardStopped || queue.empty()) {
        boardCredit = 0; // an idle or held board saves nothing up
        return;
    }
    // For example, at 1000 bytes/s an advance of 2.5 ms adds 2.5 credit: 2 bytes are delivered and
    // 0.5 carries over.
    boardCredit += std::chrono::duration<double>(time).count() * bytesPerSecond;
    while (!queue.empty() && boardCredit >= 1) {
        std::string& first = queue.front();
        const auto taken = std::min(first.size(), static_cast<std::size_t>(boardCredit));
        delivered.append(first, 0, taken);
        first.erase(0, taken);
        boardCredit -= static_cast<double>(taken);
        if (first.empty())
            queue.pop_front(); // on cdc_acm: the transfer completes
    }
    if (queue.empty())
        boardCredit = 0;
}

// What the driver's write operation takes of one call from the line
// discipline, which calls it again while it takes something.
std::size_t DriverModel::DriverTakes(const char* data, std::size_t length)
{
    // Transfer drivers queue separate transfers. With transferSize 1280 and 16 transfers, a
    // 5000-byte write queues 1280, 1280, 1280 and 1160, and takes nothing once 16 are queued.
    if (facts.transferSize > 0) {
        if (queue.size() >= facts.transfers)
            return 0;
        const std::size_t taken = std::min(length, facts.transferSize);
        queue.emplace_back(data, taken);
        return taken;
    }
    // Other drivers append to one buffer capped at holdsAtMost. With a cap of 4095 and 4000
    // waiting, it takes 95.
    const std::size_t taken = std::min(length, facts.holdsAtMost - Waiting());
    if (taken == 0)
        return 0;
    if (queue.empty())
        queue.emplace_back();
    queue.back().append(data, taken);
    return taken;
}

ssize_t DriverModel::Write(int, const char* data, std::size_t length)
{
    std::size_t taken = 0;
    while (taken < length) {
        const std::size_t more = DriverTakes(data + taken, length - taken);
        if (more == 0)
            break;
        taken += more;
    }
    if (taken == 0 && length > 0) {
        errno = EAGAIN; // non-blocking: the line discipline does not wait
        return -1;
    }
    return static_cast<ssize_t>(taken);
}

int DriverModel::QueuedBytes(int)
{
    if (!facts.countsOutput)
        return 0;
    // Counts whole transfers even when partly delivered, so one transfer with 10 bytes left reads
    // as transferSize.
    if (facts.transferSize > 0)
        return static_cast<int>(queue.size() * facts.transferSize);
    return static_cast<int>(Waiting());
}

int DriverModel::TransferReading(int) { return static_cast<int>(facts.transferSize); }

void DriverModel::DiscardOutput(int)
{
    if (facts.flushEmpties)
        queue.clear();
}

// Waits in real time, as tty_port_close_start does, for the board to take
// what is left, up to the closing wait; a signal ends the wait early.
int DriverModel::Close(int device)
{
    // Waits no longer than closingWaitCs, for example 3000 cs = 30 s. A stopped board always waits
    // the full cap.
    double wait = 0;
    if (facts.closingWaitCs > 0 && !queue.empty())
        wait = std::min(facts.closingWaitCs / 100.0,
                        boardStopped ? std::numeric_limits<double>::infinity() : WaitingSeconds());
    const auto whole = static_cast<time_t>(wait);
    timespec left{whole, static_cast<long>((wait - static_cast<double>(whole)) * 1e9)};
    // A sleep cut short by a signal is recorded in closeInterrupted.
    closeInterrupted = wait > 0 && nanosleep(&left, &left) != 0 && errno == EINTR;
    queue.clear(); // what is left never reaches the board
    const int result = close(device);
    closer = std::this_thread::get_id();
    ++closes;
    return result;
}
