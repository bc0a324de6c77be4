#pragma once
// The kernel stage's serial pairs, as the guest's /init made them
// (/run/rig/pairs): a program side behind a real driver and a board side on
// which the test plays the board. See tests/kernel/README.md.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <termios.h>

struct RigPair {
    std::string name, program, board, driver;
    // The board side is a USB gadget's tty (acm, usbgen): the host's
    // transfers stay pending while it is closed.
    bool Gadget() const { return board.rfind("/dev/ttyGS", 0) == 0; }
};

// The pair called `name` in this boot; false when the boot has none.
bool FindPair(const std::string& name, RigPair& pair);

// A gadget pair's USB packet size: 64 at full speed, 512 at high speed.
int PacketSize(const RigPair& pair);

// The CDC-ACM pair's board is this configfs gadget (initramfs_init.sh).
constexpr const char* kAcmGadget = "acm";

// What udev does for a serial device on Debian: the node goes to dialout
// (devtmpfs alone leaves it to root, and the guest runs no udev). Whether
// `node` appeared within `timeout` and was given.
bool GiveToDialout(const std::string& node, std::chrono::milliseconds timeout);

// A gadget's cable: unplugged by unbinding the gadget from its UDC, plugged
// in again by binding it back. Whatever a test leaves, the board ends
// plugged in with its own ids, its `node` given to dialout.
class GadgetCable {
public:
    GadgetCable(const std::string& gadget, std::string node);
    ~GadgetCable();
    GadgetCable(const GadgetCable&) = delete;
    GadgetCable& operator=(const GadgetCable&) = delete;

    // Whether the gadget was bound to a UDC when the cable was made.
    bool Plugged() const { return !udc.empty(); }
    bool Unplug() const;
    bool PlugIn() const;
    // The USB product id the board gives when plugged in next ("0x0043").
    bool SetProduct(const std::string& id) const;
    const std::string& Product() const { return product; }

private:
    bool Write(const std::string& attribute, const std::string& text) const;

    std::string folder, node, udc, product;
};

// The board's end, raw and non-blocking while open.
class RigBoard {
public:
    explicit RigBoard(std::string path) : path(std::move(path)) {}
    ~RigBoard() { Close(); }
    RigBoard(const RigBoard&) = delete;
    RigBoard& operator=(const RigBoard&) = delete;

    void Open();
    void Close();
    // While open: for a board played on a thread of its own.
    int Descriptor() const { return fd; }
    void Send(const std::string& bytes) const;
    // What arrives until nothing more came for `quiet`, for `limit` at most.
    std::string ReadUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const;
    // Reads until `until` says yes about all read so far or `timeout`
    // passed; all that was read.
    std::string ReadUntil(const std::function<bool(const std::string&)>& until,
                          std::chrono::milliseconds timeout) const;

private:
    std::string path;
    int fd = -1;
};

// The program side, raw at `speed`, non-blocking; -1 when it cannot be opened.
int OpenProgramSide(const RigPair& pair, speed_t speed = B115200);
// TIOCOUTQ.
int Queued(int device);
// closing_wait from TIOCGSERIAL, in hundredths of a second; -1 if refused.
int ClosingWaitCentiseconds(int device);
// One non-blocking write of `bytes`: what the driver took (0 when EAGAIN).
std::size_t WriteSome(int device, const std::string& bytes);

// Leaves the board taking no bytes, with nothing queued on `device`: a
// gadget's board swallows its last queued requests (fed with 'P' bytes
// here), the UART's socket and FIFO fill up ('\0' bytes); see README.md.
void StallBoard(const RigPair& pair, RigBoard& board, int device);

// Waits until `done` holds or `timeout` passed; whether it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// The ordinary user the guest made for the program (in_guest.sh): no root,
// no capabilities, a member of dialout as a board owner is.
struct User {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};
// The user KERNEL_TEST_USER names; false when there is none.
bool TestUser(User& user);
// In a child process: becomes the user, for good.
void BecomeUser(const User& user);
// What `check` says when run as the user, in a child process.
bool AsUser(const User& user, const std::function<bool()>& check);
