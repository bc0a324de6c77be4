#include "link/serial.h"

#include "base/thread_start.h"
#include "console/log.h"
#include "link/device_folders.h"
#include "link/line_settings.h"
#include "link/link_failure.h"
#include "link/port_closer.h"
#include "link/port_holder.h"
#include "link/serial_rate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace {

std::string LogOpenFailure(const std::string& path, int error)
{
    LogLine("Serial::Open(): %s could not be opened.\n", path.c_str());
    LogLine("Serial::Open(): reason: %s%s\n", std::strerror(error),
            error == EACCES ? " (the user must be in the dialout group)" : "");
    if (error != EBUSY)
        return OpenFailureText(path, error);
    const std::string inUse = InUseText(HolderOf(path));
    LogLine("Serial::Open(): %s is %s\n", path.c_str(), inUse.c_str());
    return OpenFailureText(path, error, inUse);
}

int SetModemLine(int device, unsigned long request)
{
    int line = TIOCM_DTR;
    return ioctl(device, request, &line) == 0 ? 1 : 0;
}

// FTDI adapters hold received bytes for up to 16 ms unless the port is in
// low-latency mode. Drivers without the mode refuse to be asked; that is no
// fault of the port.
void RequestLowLatency(int device)
{
    serial_struct info{};
    if (ioctl(device, TIOCGSERIAL, &info) != 0 || (info.flags & ASYNC_LOW_LATENCY) != 0)
        return;
    info.flags |= ASYNC_LOW_LATENCY;
    if (ioctl(device, TIOCSSERIAL, &info) != 0) {
        // refused: received bytes just come a little later
    }
}

// The errors of a device that is gone: a hung-up tty answers EIO, a
// removed USB device ENODEV or ENXIO.
bool IsGoneError(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

constexpr short kGoneEvents = POLLHUP | POLLERR | POLLNVAL;

int NextThreadNumber()
{
    static std::atomic<int> count{0};
    return ++count;
}

} // namespace

Serial::Serial() : receiveBuffer(static_cast<std::size_t>(receiveBufferSize)) { pending.reserve(2048); }

Serial::~Serial() { Close(); }

void Serial::SetCallback(Callback newCallback) { callback = std::move(newCallback); }

int Serial::Open(const char* portName, int baud)
{
    Close(); // a port whose receive thread stopped by itself is still held
    const std::string path = DevicePath(portName ? portName : "");
    baudRate = baud;
    portPath = path;
    lastFailure.clear();
    lastOpenError = 0;
    vanished = false;

    device = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0) {
        lastOpenError = errno;
        lastFailure = LogOpenFailure(path, lastOpenError);
        return 0;
    }
    // The lock keeps out programs that ask for one (another window of this
    // program). No TIOCEXCL: it would refuse an uploader of the same user
    // the port, and the program gives the port to whoever opens it instead
    // (link/port_watch.h).
    if (flock(device, LOCK_EX | LOCK_NB) != 0) {
        lastOpenError = errno == EWOULDBLOCK ? EBUSY : errno;
        close(device);
        device = -1;
        lastFailure = LogOpenFailure(path, lastOpenError);
        return 0;
    }
    LogLine("Serial::Open(): %s opened sexyfully handle=%d.\n", path.c_str(), device);

    if (const std::string problem = Configure(baud); !problem.empty()) {
        lastFailure = SetupFailureText(path, problem);
        close(device);
        device = -1;
        LogLine("Serial::Open(): reason: %s\n", problem.c_str());
        return 0;
    }
    Configure(baud); // applied twice, the second result does not matter
    RequestLowLatency(device);
    transferReading = io->TransferReading(device);
    transfers = PendingTransfers(static_cast<std::size_t>(transferReading));
    int modemLines = TIOCM_DTR | TIOCM_RTS;
    ioctl(device, TIOCMBIC, &modemLines); // a pseudo-terminal has none

    wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    openFlag = 1;
    // Without a receive thread the port still takes writes; nothing is read.
    if (StartThread(receiveThread, [this] { ReadingThread(); }))
        LogLine("Serial::Open(): RX thread has been created (%d)\n", NextThreadNumber());
    return 1;
}

std::string Serial::Configure(int baud) const
{
    // A rate of 0 or below can only come from a hand-edited settings file.
    if (baud <= 0)
        return "baud rate " + std::to_string(baud) + " is not a positive number";
    termios current{};
    if (tcgetattr(device, &current) != 0)
        return "not a serial port";
    termios wanted = MakeLineSettings(current);
    const speed_t standard = StandardSpeed(baud);
    if (standard != 0) {
        cfsetispeed(&wanted, standard);
        cfsetospeed(&wanted, standard);
    }
    if (tcsetattr(device, TCSANOW, &wanted) != 0 || (standard == 0 && !SetAnyLineSpeed(device, baud)) ||
        ReadLineSpeed(device) != baud) // a rate the driver changed is refused
        return "the port does not take " + std::to_string(baud) + " baud";
    return {};
}

int Serial::Close()
{
    openFlag = 0;
    if (receiveThread.joinable()) {
        const std::uint64_t one = 1;
        if (write(wakeUp, &one, sizeof one) < 0) {
            // the thread still sees the flag within one poll time-out
        }
        receiveThread.join();
    }
    if (wakeUp >= 0)
        close(wakeUp);
    wakeUp = -1;
    vanished = false;
    ForgetOutput();
    if (device < 0)
        return 0;
    // What the driver still holds is stale by now: the port ends without
    // anyone waiting for it to go out.
    EndPort(*io, device);
    device = -1;
    return 1;
}

void Serial::DtrOn() { LogLine("DTR on result: %d\n", SetModemLine(device, TIOCMBIS)); }

void Serial::DtrOff() { LogLine("DTR off result: %d\n", SetModemLine(device, TIOCMBIC)); }

// Sleeps, but wakes as soon as Close asks or the device goes away; false
// when either happened.
bool Serial::PauseUnlessClosed(int milliseconds)
{
    pollfd watch[2] = {{wakeUp, POLLIN, 0}, {device, 0, 0}};
    if (poll(watch, 2, milliseconds) > 0 && (watch[1].revents & kGoneEvents) != 0)
        vanished = true;
    return watch[0].revents == 0 && !vanished && openFlag;
}

void Serial::ReadingThread()
{
    LogLine("Serial::ReadingThread(): Started\n");
    // The board resets on this DTR pulse, so nothing is read for a second.
    DtrOff();
    const bool pulsed = PauseUnlessClosed(500) && (DtrOn(), PauseUnlessClosed(500));
    while (pulsed && openFlag) {
        pollfd watch[2] = {{device, POLLIN, 0}, {wakeUp, POLLIN, 0}};
        const int ready = poll(watch, 2, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || watch[1].revents != 0)
            break;
        if (ready == 0)
            continue;
        // Bytes that came before a hang-up are still read and delivered; the
        // read after them tells that the device is gone.
        const ssize_t count = read(device, receiveBuffer.data(), receiveBuffer.size());
        if (count > 0) {
            if (callback)
                callback(receiveBuffer.data(), static_cast<int>(count));
        } else if (count == 0 || IsGoneError(errno)) {
            vanished = true;
            openFlag = 0;
        } else if (errno != EAGAIN && errno != EINTR) {
            openFlag = 0;
        } else if ((watch[0].revents & kGoneEvents) != 0) {
            vanished = true; // nothing to read, and never will be
            openFlag = 0;
        }
    }
    LogLine("Serial::ReadingThread(): Finished\n");
}

int Serial::SendPending()
{
    if (pending.empty())
        return 1; // also on a closed port: nothing was written
    const ssize_t sent = Hand(pending.data(), pending.size());
    if (sent > 0) {
        pending.erase(pending.begin(), pending.begin() + sent);
        waiting = !pending.empty();
        waitingSince = io->Now();
    }
    if (WriteFailed(sent))
        return -1;
    return pending.empty() ? 1 : 0;
}

int Serial::Write(const char* data, int length)
{
    if (device < 0) {
        lastFailure = kNotOpenText;
        return -1;
    }
    const int before = SendPending();
    if (before != 1)
        return before; // failed, or the rest of an earlier frame goes first
    const auto size = static_cast<std::size_t>(length);
    const ssize_t sent = Hand(data, size);
    if (sent <= 0) {
        if (!waiting)
            waitingSince = io->Now();
        waiting = true;
        waitingFrameLength = size;
        return WriteFailed(sent) ? -1 : 0;
    }
    waiting = static_cast<std::size_t>(sent) < size;
    waitingSince = io->Now();
    waitingFrameLength = size;
    if (waiting)
        pending.assign(data + sent, data + length);
    return length;
}

// One write to the port; what it takes goes onto the line's account.
ssize_t Serial::Hand(const char* data, std::size_t length)
{
    const ssize_t sent = io->Write(device, data, length);
    if (sent > 0) {
        const int error = errno;
        Backlog(); // brings the account up to now first
        lineQueue += static_cast<double>(sent);
        transfers.Handed(static_cast<std::size_t>(sent));
        errno = error;
    }
    return sent;
}

// The one place that decides a write has failed: the port reports an error
// other than being full, or it has taken nothing of what waits for the write
// time-out of that frame (100 ms a byte and 200 ms).
bool Serial::WriteFailed(ssize_t result)
{
    if (result < 0 && errno != EAGAIN && errno != EINTR) {
        if (IsGoneError(errno))
            vanished = true;
        lastFailure = WriteFailureText(portPath, errno);
        return true;
    }
    const auto quiet = io->Now() - waitingSince;
    if (!waiting || quiet <= std::chrono::milliseconds(100 * waitingFrameLength + 200))
        return false;
    lastFailure = StalledText(quiet);
    return true;
}

// Two accounts bound what still waits while the board takes bytes: what the
// line cannot have carried yet at its rate, and what the driver says it
// holds. Neither counts too little, so the smaller one is the better. A
// reading of 0 says nothing on a driver that counts bytes: a
// pseudo-terminal always reads 0, and a driver that really is empty agrees
// with the line's account anyway. A driver that counts transfers tells
// exactly which of ours wait, whatever the line's rate. A board that stops
// taking bytes is found by the writes it refuses (WriteFailed).
double Serial::Backlog()
{
    if (device < 0)
        return 0;
    const auto now = io->Now();
    const int reading = io->QueuedBytes(device);
    const double elapsed = std::max(0.0, std::chrono::duration<double>(now - lineQueueAt).count());
    lineQueueAt = now;
    if (transferReading > 0) {
        if (reading >= 0)
            transfers.Seen(static_cast<std::size_t>(reading / transferReading), now);
        lineQueue = static_cast<double>(transfers.Bytes());
    } else {
        lineQueue = std::max(0.0, lineQueue - elapsed * LineBytesPerSecond());
        if (reading > 0)
            lineQueue = std::min(lineQueue, static_cast<double>(reading));
    }
    return lineQueue + static_cast<double>(pending.size());
}

// A board with a native USB port may take more than the line's rate, but
// what it was seen taking is the better guess as soon as there is one.
double Serial::PaceBytesPerSecond() const
{
    const std::optional<double> seen = transferReading > 0 ? transfers.Pace() : std::nullopt;
    return seen.value_or(LineBytesPerSecond());
}

void Serial::ForgetOutput()
{
    pending.clear();
    waiting = false;
    lineQueue = 0;
    transfers.Forget();
}
