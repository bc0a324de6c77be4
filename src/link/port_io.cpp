#include "link/port_io.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The sysfs folder of the tty behind an open descriptor, e.g.
// /sys/class/tty/ttyACM0; empty when it has none.
std::string TtyFolder(int device)
{
    char name[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(device);
    const ssize_t length = readlink(link.c_str(), name, sizeof name - 1);
    if (length <= 0)
        return {};
    const std::string path(name, static_cast<std::size_t>(length));
    return "/sys/class/tty/" + path.substr(path.rfind('/') + 1);
}

std::string LinkName(const std::string& path)
{
    char* target = realpath(path.c_str(), nullptr);
    if (!target)
        return {};
    const std::string full(target);
    std::free(target);
    return full.substr(full.rfind('/') + 1);
}

// The largest packet of a USB bulk endpoint at the device's speed in Mbit/s.
int BulkPacketSize(int megabits) { return megabits >= 5000 ? 1024 : megabits >= 480 ? 512 : 64; }

class SystemCalls : public PortIo {
public:
    ssize_t Write(int device, const char* data, std::size_t length) override
    {
        return write(device, data, length);
    }
    int QueuedBytes(int device) override
    {
        int queued = 0;
        return ioctl(device, TIOCOUTQ, &queued) == 0 ? queued : -1;
    }
    // cdc_acm's transfers are 20 packets; the USB device (the parent of the
    // tty's interface) tells its speed.
    int TransferReading(int device) override
    {
        const std::string tty = TtyFolder(device);
        if (tty.empty() || LinkName(tty + "/device/driver") != "cdc_acm")
            return 0;
        int megabits = 12;
        std::ifstream(tty + "/device/../speed") >> megabits;
        return 20 * BulkPacketSize(megabits);
    }
    void DiscardOutput(int device) override { tcflush(device, TCOFLUSH); }
    int Close(int device) override { return close(device); }
    Clock::time_point Now() override { return Clock::now(); }
};

} // namespace

PortIo& SystemPortIo()
{
    static SystemCalls calls;
    return calls;
}
