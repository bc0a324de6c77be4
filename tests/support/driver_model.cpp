#include "driver_model.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

const char* DriverModel::Name(Kind kind)
{
    switch (kind) {
    case Kind::PseudoTerminal: return "pseudo-terminal";
    case Kind::ExactCount: return "usb-serial/UART";
    case Kind::CdcAcm: return "CDC-ACM";
    }
    return "";
}

DriverModel::DriverModel(Kind driver, int baud) : kind(driver), bytesPerSecond(baud / 11.0) {}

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
        lineCredit = 0; // an idle or held line saves nothing up
        return;
    }
    lineCredit += std::chrono::duration<double>(time).count() * bytesPerSecond;
    while (!queue.empty() && lineCredit >= 1) {
        std::string& first = queue.front();
        const auto carried = std::min(first.size(), static_cast<std::size_t>(lineCredit));
        delivered.append(first, 0, carried);
        first.erase(0, carried);
        lineCredit -= static_cast<double>(carried);
        if (first.empty())
            queue.pop_front(); // on CDC-ACM: the transfer completes
    }
    if (queue.empty())
        lineCredit = 0;
}

// What the driver's write operation takes of one call from the line
// discipline, which calls it again while it takes something.
std::size_t DriverModel::DriverTakes(const char* data, std::size_t length)
{
    if (kind == Kind::CdcAcm) {
        if (queue.size() >= kTransfers)
            return 0;
        const std::size_t taken = std::min(length, kTransferSize);
        queue.emplace_back(data, taken);
        return taken;
    }
    const std::size_t room = (kind == Kind::ExactCount ? kExactCountBuffer : kPseudoTerminalBuffer) - Waiting();
    const std::size_t taken = std::min(length, room);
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
    switch (kind) {
    case Kind::PseudoTerminal: return 0;
    case Kind::ExactCount: return static_cast<int>(Waiting());
    case Kind::CdcAcm: return static_cast<int>(queue.size() * kTransferSize);
    }
    return 0;
}

void DriverModel::DiscardOutput(int) { queue.clear(); }

int DriverModel::Close(int device)
{
    ++closes;
    const bool waits = kind != Kind::PseudoTerminal && !queue.empty();
    closeWait = !waits ? 0 : boardStopped ? kClosingWaitSeconds : std::min(kClosingWaitSeconds, WaitingSeconds());
    queue.clear();
    return close(device);
}
