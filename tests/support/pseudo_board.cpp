/*
 * Keeps the non-blocking master end of a pseudo-terminal and moves bytes through it: Send retries
 * until everything is written, and Receive collects reads until the line goes quiet.
 */
#include "pseudo_board.h"

#include "console/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

PseudoBoard::PseudoBoard()
{
    master = OpenPseudoTerminal(slavePath);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

PseudoBoard::~PseudoBoard() { Unplug(); }

void PseudoBoard::Send(const std::string& bytes) const
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // A full terminal takes part of the bytes or none; the rest is tried again after 1 ms.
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
    while (poll(&ready, 1, timeout) > 0 && (ready.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
        // After the first bytes, only 50 ms of quiet ends the read, so even Drain's zero wait can
        // take 50 ms once data has come.
        timeout = 50;
    }
    return bytes;
}

std::string PseudoBoard::Drain() const { return Receive(std::chrono::milliseconds(0)); }

void PseudoBoard::Unplug()
{
    if (master >= 0)
        close(master);
    master = -1;
}
