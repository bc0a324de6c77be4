#pragma once
// Other programs opening the board's port. inotify tells every open and
// every close of a device node, on devtmpfs and devpts alike, whoever makes
// it, and no process id says whose. The watch starts just after the
// program's own open, so every open it tells is another program's; the one
// close of the program's own is counted among the closes. Reads, writes
// and the modem lines tell nothing here.
//
// inotify tells two like events in a row as one while the first is unread.
// The watch is read on every link-timer tick, at once after the program's
// own close, so another program's close that follows stays apart from it,
// and, while the program waits for the port, whenever it has something (a
// port that ends on a closing thread of its own, port_closer.h, is read
// then). Two opens, or two closes, within one tick may
// still be told as one: a port taken back too early is refused by a holder
// that locks it or that the program can see (port_holder.h), and a wait
// that a lost close would make endless ends when the node goes. A program
// that had the port open before the program opened it is never told
// opening it, and its close counts as another's.

#include <string>

class PortWatch {
public:
    // Watches the node `devicePath` leads to; made just after the program
    // opened it. Without inotify, or without the node, it tells that
    // nobody else opened it and all is closed.
    explicit PortWatch(const std::string& devicePath);
    ~PortWatch();
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    // Readable when the kernel has something to tell; -1 without inotify.
    int Descriptor() const { return inotify; }
    // Reads what the kernel told since the last call, without waiting;
    // whether it told anything.
    bool TakeEvents();
    // Another program opened the node since the watch began.
    bool OpenedByOthers() const { return opens > 0; }
    // Every other program that opened the node has closed it again, and so
    // has this one; or the node is gone, which the kernel tells only once
    // nobody holds it any more.
    bool AllClosed() const { return gone || closes > opens; }

private:
    int inotify = -1;
    long opens = 0;
    long closes = 0;
    bool gone = false;
};
