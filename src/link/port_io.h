#pragma once
// The few calls through which `Serial` hands its output to the kernel and
// learns how far the driver has got with it. The program uses the system
// calls; tests put a model of the serial drivers here, so the program's own
// code meets the drivers' answers without a board.

#include <chrono>
#include <sys/types.h>

class PortIo {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~PortIo() = default;
    // As write(2) on a non-blocking descriptor: the bytes taken, or -1 with errno.
    virtual ssize_t Write(int device, const char* data, std::size_t length) = 0;
    // The driver's TIOCOUTQ reading, -1 when it has none.
    virtual int QueuedBytes(int device) = 0;
    // What TIOCOUTQ reads for each pending transfer on a driver that counts
    // transfers, not bytes (cdc_acm: 20 packets, whatever a transfer holds);
    // 0 on a driver that counts bytes.
    virtual int TransferReading(int device) = 0;
    // Throws away what waits in the driver (tcflush(TCOFLUSH)).
    virtual void DiscardOutput(int device) = 0;
    virtual int Close(int device) = 0;
    virtual Clock::time_point Now() = 0;
};

// The system calls and the steady clock.
PortIo& SystemPortIo();
