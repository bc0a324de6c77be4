/*
 * Opens a pseudo-terminal master, then grants, unlocks and names its slave, closing the master
 * again if any step fails.
 */
#include "console/pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int OpenPseudoTerminal(std::string& slavePath)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master < 0)
        return -1;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        // Kept because close may change errno, which callers read after -1.
        const int reason = errno;
        close(master);
        errno = reason;
        return -1;
    }
    slavePath = name;
    return master;
}
