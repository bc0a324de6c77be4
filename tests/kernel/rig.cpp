/*
 * Helpers for a kernel test rig that reads serial pairs from /run/rig/pairs, works out USB packet
 * sizes from sysfs, binds and unbinds a configfs gadget to its UDC, and opens both ends of a pair
 * raw and non-blocking. FindPair gives the RigPair. RigBoard opens the board side and
 * OpenProgramSide opens the program side. StallBoard uses both to leave the board taking nothing
 * while the program side's queue is empty. GadgetCable records the gadget's UDC and product id
 * when it is built, and its destructor puts them back. AsUser runs a check in a forked child that
 * has dropped to the test user.
 */
#include "rig.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <pwd.h>
#include <cstdlib>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Each line must give four whitespace-separated fields. Lines that are short or carry another name
// are skipped, and the first match wins. A missing file reads as no lines and gives false.
bool FindPair(const std::string& name, RigPair& pair)
{
    std::ifstream pairs("/run/rig/pairs");
    for (std::string line; std::getline(pairs, line);) {
        std::istringstream fields(line);
        RigPair read;
        if (fields >> read.name >> read.program >> read.board >> read.driver && read.name == name) {
            pair = read;
            return true;
        }
    }
    return false;
}

int PacketSize(const RigPair& pair)
{
    // The USB device above the tty tells its speed in Mbit/s.
    namespace fs = std::filesystem;
    // fs::canonical throws if the tty has no device link, so this only suits ttys that sit on a
    // device.
    fs::path device = fs::canonical("/sys/class/tty/" + fs::path(pair.program).filename().string() + "/device");
    // Walks up from the tty's device until a folder holds a speed file. At "/" has_relative_path
    // is false, so the walk stops there.
    while (device.has_relative_path() && !fs::exists(device / "speed"))
        device = device.parent_path();
    std::ifstream speed(device / "speed");
    int megabits = 12;
    speed >> megabits;
    // 480 (high speed) or more gives 512. For example, a speed of 12 gives 64.
    return megabits >= 480 ? 512 : 64;
}

namespace {

// Gives an empty string when the file cannot be read, which Plugged() and the destructor treat as
// unbound.
std::string FirstLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

bool GiveToDialout(const std::string& node, std::chrono::milliseconds timeout)
{
    // chown fails until the node exists, so it is retried every 10 ms up to `timeout`. Owner root,
    // group dialout, then mode 0660. Gives false if there is no dialout group, on timeout, or if
    // chmod fails.
    const group* dialout = getgrnam("dialout");
    return dialout && WaitUntil([&] { return chown(node.c_str(), 0, dialout->gr_gid) == 0; }, timeout) &&
           chmod(node.c_str(), 0660) == 0;
}

// Records the UDC name and product id as they are now, so the destructor can restore them.
GadgetCable::GadgetCable(const std::string& gadget, std::string node)
    : folder("/sys/kernel/config/usb_gadget/" + gadget), node(std::move(node)), udc(FirstLine(folder + "/UDC")),
      product(FirstLine(folder + "/idProduct"))
{
}

GadgetCable::~GadgetCable()
{
    // A gadget that was unbound at construction is left as the test made it.
    if (!Plugged())
        return;
    const bool plugged = !FirstLine(folder + "/UDC").empty();
    // Already bound with its own product: nothing to restore.
    if (plugged && FirstLine(folder + "/idProduct") == product)
        return;
    // A bound gadget with another product is unbound first, and is bound again only after its own
    // id is written back.
    if (plugged)
        Unplug();
    SetProduct(product);
    PlugIn();
    // Waits up to 60 s for `node` and hands it to dialout once more.
    GiveToDialout(node, std::chrono::seconds(60));
}

// Writing a bare newline to UDC unbinds the gadget.
bool GadgetCable::Unplug() const { return Write("UDC", "\n"); }
bool GadgetCable::PlugIn() const { return Write("UDC", udc + "\n"); }
bool GadgetCable::SetProduct(const std::string& id) const { return Write("idProduct", id + "\n"); }

bool GadgetCable::Write(const std::string& attribute, const std::string& text) const
{
    // One write call. A short write counts as failure, and the descriptor is closed either way.
    const int fd = open((folder + "/" + attribute).c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return written;
}

void RigBoard::Open()
{
    // Calling Open on an open board does nothing.
    if (fd >= 0)
        return;
    fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios raw{};
    if (fd >= 0 && tcgetattr(fd, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw); // TCSAFLUSH would drop what already came
    }
}

void RigBoard::Close()
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void RigBoard::Send(const std::string& bytes) const
{
    // A failed write is ignored.
    if (fd >= 0 && write(fd, bytes.data(), bytes.size()) < 0) {
        // a full board side drops the answer, as a busy board would
    }
}

// Polls in 20 ms slices. Each read restarts the quiet clock, and the loop stops once `quiet` has
// passed since the last byte (or since the start) or `limit` is reached. For example, with quiet
// 300 ms and bytes every 100 ms for 1 s, it returns about 300 ms after the last byte.
std::string RigBoard::ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + limit;
    auto last = std::chrono::steady_clock::now();
    char buffer[65536];
    while (fd >= 0 && std::chrono::steady_clock::now() < end &&
           std::chrono::steady_clock::now() - last < quiet) {
        pollfd in{fd, POLLIN, 0};
        if (poll(&in, 1, 20) <= 0)
            continue;
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0) {
            got.append(buffer, static_cast<std::size_t>(count));
            last = std::chrono::steady_clock::now();
        }
    }
    return got;
}

std::string RigBoard::ReadUntil(const std::function<bool(const std::string&)>& until,
                                std::chrono::milliseconds timeout) const
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    // `until` is asked before each poll, so a predicate that already holds for the empty string
    // returns at once.
    while (fd >= 0 && !until(got) && std::chrono::steady_clock::now() < end) {
        pollfd in{fd, POLLIN, 0};
        if (poll(&in, 1, 20) <= 0)
            continue;
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0)
            got.append(buffer, static_cast<std::size_t>(count));
    }
    return got;
}

int OpenProgramSide(const RigPair& pair, speed_t speed)
{
    // CLOCAL ignores modem lines, CREAD enables the receiver, and CRTSCTS is cleared so hardware
    // flow control never holds output. A termios failure still returns the open descriptor.
    const int fd = open(pair.program.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios raw{};
    if (fd >= 0 && tcgetattr(fd, &raw) == 0) {
        cfmakeraw(&raw);
        raw.c_cflag |= CLOCAL | CREAD;
        raw.c_cflag &= ~CRTSCTS;
        cfsetispeed(&raw, speed);
        cfsetospeed(&raw, speed);
        tcsetattr(fd, TCSANOW, &raw);
    }
    return fd;
}

int Queued(int device)
{
    int count = -1;
    // -1 when the ioctl fails.
    return ioctl(device, TIOCOUTQ, &count) == 0 ? count : -1;
}

int ClosingWaitCentiseconds(int device)
{
    serial_struct info{};
    return ioctl(device, TIOCGSERIAL, &info) == 0 ? info.closing_wait : -1;
}

std::size_t WriteSome(int device, const std::string& bytes)
{
    // Any failure, EAGAIN included, and a zero-length write both give 0.
    const ssize_t count = write(device, bytes.data(), bytes.size());
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// `done` is checked first, so a condition that already holds returns true without sleeping.
// Otherwise it is polled every 10 ms.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void StallBoard(const RigPair& pair, RigBoard& board, int device)
{
    using std::chrono::milliseconds;
    if (pair.Gadget()) {
        // Opened, drained and closed, the gadget's tty leaves its 16 OUT
        // requests queued: they take (and drop) one packet each, then the
        // host's transfers stay pending.
        board.Open();
        board.ReadUntilQuiet(milliseconds(300), milliseconds(5000));
        board.Close();
        // Sixteen packets' worth. At high speed that is 16 × 512 = 8192 bytes.
        WriteSome(device, std::string(static_cast<std::size_t>(16 * PacketSize(pair)), 'P'));
        WaitUntil([device] { return Queued(device) == 0; }, milliseconds(10000));
        return;
    }
    if (pair.name == "uart") {
        // With its virtio port closed, QEMU stops reading the UART's socket:
        // once socket and FIFO are full, the driver's buffer fills up too.
        board.Close();
        const std::string block(4096, '\0');
        // Writes 4 KiB blocks every 10 ms until the driver reports at least 4000 bytes queued, for
        // up to 20 s.
        WaitUntil(
            [&] {
                WriteSome(device, block);
                return Queued(device) >= 4000;
            },
            milliseconds(20000));
        // Then waits for the queue to read empty.
        tcflush(device, TCOFLUSH); // the 8250 drops its buffer
        WaitUntil([device] { return Queued(device) == 0; }, milliseconds(5000));
        return;
    }
    // Any other pair is stalled just by closing the board side.
    board.Close();
}

bool TestUser(User& user)
{
    const char* name = std::getenv("KERNEL_TEST_USER");
    const passwd* entry = name ? getpwnam(name) : nullptr;
    // An unset variable, an unknown name or uid 0 all give false.
    if (!entry || entry->pw_uid == 0)
        return false;
    user = {entry->pw_name, entry->pw_uid, entry->pw_gid};
    return true;
}

void BecomeUser(const User& user)
{
    // Groups must be set before setuid, because afterwards the process can no longer change them.
    // Exit code 126 makes AsUser report failure.
    if (initgroups(user.name.c_str(), user.gid) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0)
        _exit(126);
}

bool AsUser(const User& user, const std::function<bool()>& check)
{
    // The parent gives true only if fork succeeded, the child was reaped, exited normally and
    // exited with 0. So a failed BecomeUser (126) or a child killed by a signal both give false.
    const pid_t child = fork();
    if (child == 0) {
        BecomeUser(user);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
