/*
 * Captures standard output by pointing it at an unlinked temporary file for the life of an
 * OutputCapture and reading that file back with pread. It also picks UDP ports by binding test
 * sockets, and plays a board on a non-blocking pseudo-terminal master.
 */
#include "capture.h"

#include "console/log.h"
#include "console/pseudo_terminal.h"

#include <arpa/inet.h>
#include <cstdio>
#include <sys/socket.h>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

OutputCapture::OutputCapture()
{
    // Flushes first so output buffered earlier is not written into the capture.
    std::fflush(stdout);
    char path[] = "/tmp/helper-capture-XXXXXX";
    file = mkstemp(path);
    // Unlinked at once, the file lives only as long as the descriptor.
    unlink(path);
    saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    savedLogTarget = UnshownLinesDescriptor();
    SendUnshownLinesTo(STDOUT_FILENO);
}

OutputCapture::~OutputCapture()
{
    // Undoes the constructor in reverse: log target first, then stdout.
    SendUnshownLinesTo(savedLogTarget);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(file);
}

std::string OutputCapture::Text() const
{
    std::fflush(stdout);
    std::string text;
    char buffer[4096];
    // pread from offset 0 leaves stdout's file position alone, so writing can go on after Text().
    for (off_t at = 0;;) {
        const ssize_t count = pread(file, buffer, sizeof buffer, at);
        if (count <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(count));
        at += count;
    }
}

std::string CaptureOutput(const std::function<void()>& action)
{
    const OutputCapture capture;
    action();
    return capture.Text();
}

bool UdpPortIsFree(int port)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool free = bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    close(s);
    return free;
}

int FreeUdpPort()
{
    // Binding to port 0 lets the kernel choose a port. The port is released on close, so it is
    // free only at that moment.
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    socklen_t length = sizeof at;
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &length);
    close(s);
    return ntohs(at.sin_port);
}

PseudoBoard::PseudoBoard()
{
    master = OpenPseudoTerminal(slavePath);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

PseudoBoard::~PseudoBoard() { Unplug(); }

void PseudoBoard::Send(const std::string& bytes) const
{
    std::size_t sent = 0;
    // Retries every 1 ms until every byte is written.
    while (sent < bytes.size()) {
        const ssize_t count = write(master, bytes.data() + sent, bytes.size() - sent);
        if (count > 0)
            sent += static_cast<std::size_t>(count);
        else
            usleep(1000);
    }
}

std::string PseudoBoard::Receive(std::chrono::milliseconds wait) const
{
    std::string bytes;
    pollfd ready{master, POLLIN, 0};
    int timeout = static_cast<int>(wait.count());
    // The first poll waits up to `wait`, and each later one 50 ms. For example, with wait 1000 ms
    // and bytes at 10 ms, it returns about 60 ms in.
    while (poll(&ready, 1, timeout) > 0 && (ready.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
        timeout = 50;
    }
    return bytes;
}

// Returns at once when nothing waits, but keeps reading while more comes within 50 ms.
std::string PseudoBoard::Drain() const { return Receive(std::chrono::milliseconds(0)); }

void PseudoBoard::Unplug()
{
    if (master >= 0)
        close(master);
    master = -1;
}
