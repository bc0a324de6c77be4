#include "link/port_io.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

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
