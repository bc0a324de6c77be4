// Another program that holds a serial port, as an uploader does: it opens
// the port named on its command line, takes it for itself (flock and
// TIOCEXCL, as the helper does), says "held" on standard output and keeps it
// until its standard input closes. With --open-only it keeps the port open
// without taking it, as a terminal program that locks nothing does; with
// --read-only it opens it only to read, as `cat` does.

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool Take(int port)
{
    if (flock(port, LOCK_EX | LOCK_NB) != 0)
        return false;
    ioctl(port, TIOCEXCL);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool openOnly = argc == 3 && std::strcmp(argv[1], "--open-only") == 0;
    const bool readOnly = argc == 3 && std::strcmp(argv[1], "--read-only") == 0;
    if (argc != 2 && !openOnly && !readOnly)
        return 2;
    const int port = open(argv[argc - 1], (readOnly ? O_RDONLY : O_RDWR) | O_NOCTTY | O_NONBLOCK);
    if (port < 0 || (argc == 2 && !Take(port)))
        return 1;
    std::puts("held");
    std::fflush(stdout);
    char rest;
    while (read(STDIN_FILENO, &rest, 1) > 0) {
    }
    return 0;
}
