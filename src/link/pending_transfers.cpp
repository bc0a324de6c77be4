#include "link/pending_transfers.h"

#include <algorithm>
#include <numeric>

namespace {

// The pace follows the board over about this long.
constexpr double kMemorySeconds = 2.0;
// Transfers that waited through most of a tick of the link timer (20 ms)
// tell the pace; a slow board is known before a second tick's frames go.
constexpr double kEnoughSeconds = 0.015;

} // namespace

void PendingTransfers::Handed(std::size_t bytes)
{
    if (size == 0)
        return; // a driver that counts bytes
    for (std::size_t left = bytes; left > 0;) {
        const std::size_t part = std::min(left, size);
        transfers.push_back(part);
        left -= part;
    }
    waitedSinceSeen = true; // the board has work from the last reading on
}

void PendingTransfers::Seen(std::size_t pending, Clock::time_point now)
{
    std::size_t taken = 0;
    while (transfers.size() > pending) {
        taken += transfers.front();
        transfers.pop_front();
    }
    if (waitedSinceSeen) {
        takenBytes += static_cast<double>(taken);
        busySeconds += std::chrono::duration<double>(now - lastSeen).count();
        if (busySeconds > kMemorySeconds) {
            takenBytes *= kMemorySeconds / busySeconds;
            busySeconds = kMemorySeconds;
        }
    }
    lastSeen = now;
    waitedSinceSeen = !transfers.empty();
}

std::size_t PendingTransfers::Bytes() const
{
    return std::accumulate(transfers.begin(), transfers.end(), std::size_t{0});
}

std::optional<double> PendingTransfers::Pace() const
{
    if (busySeconds < kEnoughSeconds)
        return std::nullopt;
    return takenBytes / busySeconds;
}

void PendingTransfers::Forget()
{
    transfers.clear();
    waitedSinceSeen = false;
    takenBytes = 0;
    busySeconds = 0;
}
