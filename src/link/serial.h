#pragma once
// The link to the board: a serial port opened at a baud rate with the board's
// line settings, a receive thread that hands every chunk of received bytes to
// a callback, non-blocking frame writes, and the DTR line that resets the board.

#include "link/pending_transfers.h"
#include "link/port_io.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class Serial {
public:
    // Called on the receive thread with 1 to 1000 bytes; they are valid only
    // until the callback returns.
    using Callback = std::function<void(const char* data, int count)>;

    Serial();
    virtual ~Serial();
    Serial(const Serial&) = delete;
    Serial& operator=(const Serial&) = delete;

    // Set while the port is closed: the receive thread reads it unguarded.
    void SetCallback(Callback callback);
    // 1 when the port is open and configured, 0 otherwise. A name without a
    // slash is looked up under /dev.
    int Open(const char* portName, int baudRate);
    // Ends the receive thread and releases the port without waiting for the
    // output still in the driver (see EndPort); 1 when a port was open.
    int Close();
    // Hands one whole frame to the port without waiting for it, after the
    // rest of a frame the port took only in part. `length` when the port has
    // the frame (a rest it did not take yet goes out first from now on); 0
    // when it took nothing of it, or a rest must still go first; -1 when a
    // write failed (see WriteFailed).
    int Write(const char* data, int length);
    // Hands on the rest of a frame the port took only in part: 1 when nothing
    // of ours waits any more, 0 while some still does, -1 when a write failed.
    int SendPending();
    // Bytes handed to the port that the line has not carried yet, as far as
    // the port and the line's rate tell, our own unsent rest included.
    double Backlog();
    // What the line carries: a start bit, 8 data bits and 2 stop bits a byte.
    double LineBytesPerSecond() const { return baudRate / 11.0; }
    // What the board takes a second: the line's rate, or on a driver that
    // counts transfers what the board was seen taking once seen, since a
    // board with a native USB port reads at its sketch's pace.
    double PaceBytesPerSecond() const;
    // Where the output goes: the system calls, unless a test puts a model of
    // the serial drivers here. Set while the port is closed.
    void UsePortIo(PortIo& portIo) { io = &portIo; }
    void DtrOn();
    void DtrOff();
    // The port's device went away under us (unplugged, hung up): seen by the
    // receive thread or by a write. Cleared by Open and Close, which is how
    // such a port is let go.
    bool Vanished() const { return vanished; }
    // Why the last Open or Write failed, for the user; empty after a good Open.
    const std::string& LastFailure() const { return lastFailure; }
    // The errno value that made the last Open fail, 0 after a good one.
    int LastOpenError() const { return lastOpenError; }

private:
    void ReadingThread();
    // Line settings and rate; empty when the port took them, otherwise why not.
    std::string Configure(int baud) const;
    bool PauseUnlessClosed(int milliseconds);
    ssize_t Hand(const char* data, std::size_t length);
    bool WriteFailed(ssize_t result); // also says why, in lastFailure
    void ForgetOutput();

    int device = -1;
    std::atomic<int> openFlag{0};
    std::atomic<bool> vanished{false};
    std::vector<char> receiveBuffer;
    static constexpr int receiveBufferSize = 1000; // also the most one read asks for
    std::thread receiveThread;
    Callback callback;
    int baudRate = 0;
    std::string portPath;
    std::string lastFailure;
    int lastOpenError = 0;
    int wakeUp = -1; // signalled by Close, so the receive thread stops at once

    PortIo* io = &SystemPortIo();
    // The unsent rest of a frame the port took only in part: it goes out
    // before anything else, so no frame is ever cut.
    std::vector<char> pending;
    // Something of ours waits that the port has not taken (a rest, or a
    // whole frame it refused): since when the port has taken nothing, and
    // the length of that frame.
    bool waiting = false;
    PortIo::Clock::time_point waitingSince;
    std::size_t waitingFrameLength = 0;
    // What the line still has to carry of the bytes the port took, counted
    // down at the line's rate from when it was last brought up to date.
    double lineQueue = 0;
    PortIo::Clock::time_point lineQueueAt;
    // On a driver that counts transfers: its reading for one, and ours.
    int transferReading = 0;
    PendingTransfers transfers;
};
