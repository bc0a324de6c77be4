#pragma once
// The kernel's side of a serial port's output, for `Serial` to meet in tests
// instead of the system calls: what a write takes, what TIOCOUTQ reads, what
// tcflush and close do, for the drivers boards come with. The board takes
// the bytes at its pace (by default the line's: start bit, 8 data bits, 2
// stop bits) while the test moves the model's clock. Only close() waits in
// real time, as the kernel does, until a signal interrupts it.
//
// The facts below were measured on Linux 6.1's drivers (the kernel stage of
// the tests measures them again and compares them with this table):
// - cdc_acm (drivers/usb/class/cdc-acm.c): each call of the driver's write
//   is one USB transfer of up to 20 packets (1280 bytes at full speed, 10240
//   at high speed), 16 transfers at most; with none free it takes nothing
//   and a non-blocking write gets EAGAIN. TIOCOUTQ reads 20 packets for
//   every pending transfer, whatever it holds. A transfer stays pending
//   until the board has taken all of it.
// - usb-serial (drivers/usb/serial/generic.c, which ftdi_sio, ch341, cp210x
//   and pl2303 share): a 4096-byte fifo plus two write transfers in flight,
//   counted exactly: 4224 bytes with 64-byte transfers, 4608 on ftdi_sio
//   with its 256-byte ones.
// - 8250 UARTs: a page-sized circular buffer that holds 4095 bytes, counted
//   exactly.
// - A pseudo-terminal takes about 20 KB unread and reads 0; close never waits.
// - tcflush(TCOFLUSH) empties only the 8250: cdc_acm and usb-serial have no
//   flush operation. close() waits until the driver is empty, up to the
//   closing wait (30 s), unless a signal interrupts it; either way whatever
//   is left never reaches the board.

#include "link/port_io.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <deque>
#include <string>
#include <thread>

enum class DriverKind { PseudoTerminal, CdcAcm, CdcAcmHighSpeed, UsbSerial, Ftdi, Uart };

// What one driver does with output.
struct DriverFacts {
    DriverKind kind;
    const char* name;
    // Counted in transfers (cdc_acm): bytes one transfer holds at most, and
    // how many may be pending. 0: a buffer counted in bytes.
    std::size_t transferSize;
    std::size_t transfers;
    // The most bytes the driver holds while the board takes nothing.
    std::size_t holdsAtMost;
    bool countsOutput;   // TIOCOUTQ reads what waits (a pseudo-terminal's reads 0)
    bool flushEmpties;   // tcflush(TCOFLUSH) throws the output away
    int closingWaitCs;   // TIOCGSERIAL's closing_wait, in hundredths of a second; 0: none
};

// Every driver, in the order of DriverKind.
extern const std::array<DriverFacts, 6> kDriverFacts;
const DriverFacts& FactsOf(DriverKind kind);

class DriverModel : public PortIo {
public:
    // A board behind `kind` that takes bytes at the line's rate.
    DriverModel(DriverKind kind, int baud);
    // A board with a native USB port whose sketch takes `bytesPerSecond`,
    // whatever the rate set.
    static DriverModel NativeUsbBoard(double bytesPerSecond);

    const DriverFacts& Facts() const { return facts; }
    const char* Name() const { return facts.name; }

    // Time passes: the board takes what waits, unless it stopped taking bytes.
    void Advance(Clock::duration time);
    void StopTaking(bool stopped) { boardStopped = stopped; }

    // Everything that has reached the board, in order.
    const std::string& Delivered() const { return delivered; }
    // Bytes waiting in the driver now, and the board's time for them.
    std::size_t Waiting() const;
    double WaitingSeconds() const { return static_cast<double>(Waiting()) / bytesPerSecond; }
    // How many close() calls have returned, and whether the last one had to
    // be interrupted to return before the driver was empty.
    int Closes() const { return closes; }
    bool LastCloseInterrupted() const { return closeInterrupted; }
    std::thread::id LastCloser() const { return closer; }

    ssize_t Write(int device, const char* data, std::size_t length) override;
    int QueuedBytes(int device) override;
    int TransferReading(int device) override;
    void DiscardOutput(int device) override;
    int Close(int device) override;
    Clock::time_point Now() override { return now; }

private:
    DriverModel(const DriverFacts& facts, double bytesPerSecond);
    std::size_t DriverTakes(const char* data, std::size_t length);

    const DriverFacts& facts;
    double bytesPerSecond;
    Clock::time_point now{};
    double boardCredit = 0; // bytes the board could take since the last whole byte
    bool boardStopped = false;
    // One entry per pending transfer on cdc_acm; a single queue otherwise.
    std::deque<std::string> queue;
    std::string delivered;
    std::atomic<int> closes{0};
    std::atomic<bool> closeInterrupted{false};
    std::thread::id closer; // written before `closes` counts the close
};
