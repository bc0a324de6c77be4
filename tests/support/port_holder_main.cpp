// Another program that holds a serial port, as an uploader does: it opens
// the port named on its command line, takes it for itself (flock and
// TIOCEXCL, as the helper does), says "held" on standard output and keeps it
// until its standard input closes.

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int port = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (port < 0 || flock(port, LOCK_EX | LOCK_NB) != 0)
        return 1;
    ioctl(port, TIOCEXCL);
    std::puts("held");
    std::fflush(stdout);
    char rest;
    while (read(STDIN_FILENO, &rest, 1) > 0) {
    }
    return 0;
}
