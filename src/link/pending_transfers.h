#pragma once
// What waits in a driver that counts transfers, not bytes (cdc_acm): its
// TIOCOUTQ reading tells how many of our transfers are still pending, and we
// know what each of them holds. From the transfers that complete while
// others wait, it also learns the board's pace: a board with a native USB
// port takes bytes as fast as its sketch reads them, whatever the rate set.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

class PendingTransfers {
public:
    using Clock = std::chrono::steady_clock;

    // `transferSize`: what one transfer holds at most; every write makes at
    // least one.
    explicit PendingTransfers(std::size_t transferSize = 0) : size(transferSize) {}

    // The driver took `bytes` of one write.
    void Handed(std::size_t bytes);
    // The driver says `pending` transfers still wait: the older ones are done.
    void Seen(std::size_t pending, Clock::time_point now);
    // The bytes of the transfers still pending.
    std::size_t Bytes() const;
    // Bytes a second the board took while transfers waited; nothing until
    // they have waited long enough to tell.
    std::optional<double> Pace() const;
    void Forget();

private:
    std::size_t size;
    std::deque<std::size_t> transfers; // what each pending transfer holds, oldest first
    Clock::time_point lastSeen{};
    bool waitedSinceSeen = false;
    // The board's recent work: bytes taken and the time transfers waited,
    // both scaled down together so the last few seconds count.
    double takenBytes = 0;
    double busySeconds = 0;
};
