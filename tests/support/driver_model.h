#pragma once
// The kernel's side of a serial port's output, for `Serial` to meet in tests
// instead of the system calls: what a write takes, what TIOCOUTQ reads, what
// tcflush and close do, for the three kinds of driver boards come with. The
// line carries the bytes at its rate (start bit, 8 data bits, 2 stop bits)
// while the test moves the model's clock; nothing here sleeps.
//
// Pseudo-terminal: takes a write at once until about 20 KB wait unread on
//   the other side, then EAGAIN; TIOCOUTQ always reads 0; close never waits.
// Exact count (drivers/usb/serial/generic.c with its 4096-byte write fifo,
//   ftdi_sio, ch341, cp210x, pl2303; 8250 UARTs with their page-sized
//   circular buffer): a write takes what fits in 4096 bytes, EAGAIN when
//   nothing does; TIOCOUTQ counts the bytes not yet sent.
// CDC-ACM (drivers/usb/class/cdc-acm.c): acm_tty_write makes each call of
//   the driver one USB transfer of up to 1280 bytes (20 packets of 64), with
//   16 transfers at most (ACM_NW); with none free it takes nothing, and the
//   line discipline answers a non-blocking write with EAGAIN.
//   acm_tty_chars_in_buffer reads 1280 for every transfer still pending,
//   whatever its size. A transfer stays pending until its last byte went out
//   on the line (an Uno's USB chip passes it on at the line rate).
// close(): tty_port_close_start waits until the driver has sent everything,
//   up to the port's closing_wait (30 s by default), unless the output was
//   thrown away first (tcflush(TCOFLUSH): the fifo is emptied, cdc-acm
//   unlinks its pending transfers). The model notes how long it would wait.

#include "link/port_io.h"

#include <deque>
#include <string>

class DriverModel : public PortIo {
public:
    enum class Kind { PseudoTerminal, ExactCount, CdcAcm };
    static const char* Name(Kind kind);

    DriverModel(Kind kind, int baud);

    // Time passes on the line: it carries what waits, unless the board
    // stopped taking bytes.
    void Advance(Clock::duration time);
    void StopTaking(bool stopped) { boardStopped = stopped; }

    // Everything that has reached the board, in order.
    const std::string& Delivered() const { return delivered; }
    // Bytes waiting in the driver now, and the line time they need.
    std::size_t Waiting() const;
    double WaitingSeconds() const { return static_cast<double>(Waiting()) / bytesPerSecond; }
    // The last close(): how long it would have waited for the driver, and
    // whether it happened at all.
    double CloseWaitSeconds() const { return closeWait; }
    int Closes() const { return closes; }

    ssize_t Write(int device, const char* data, std::size_t length) override;
    int QueuedBytes(int device) override;
    void DiscardOutput(int device) override;
    int Close(int device) override;
    Clock::time_point Now() override { return now; }

    static constexpr std::size_t kExactCountBuffer = 4096;
    static constexpr std::size_t kPseudoTerminalBuffer = 20 * 1024;
    static constexpr std::size_t kTransferSize = 1280;
    static constexpr std::size_t kTransfers = 16;
    static constexpr double kClosingWaitSeconds = 30;

private:
    std::size_t DriverTakes(const char* data, std::size_t length);

    Kind kind;
    double bytesPerSecond;
    Clock::time_point now{};
    double lineCredit = 0; // bytes the line could carry since the last whole byte
    bool boardStopped = false;
    // One entry per pending transfer on CDC-ACM; a single queue otherwise.
    std::deque<std::string> queue;
    std::string delivered;
    double closeWait = 0;
    int closes = 0;
};
