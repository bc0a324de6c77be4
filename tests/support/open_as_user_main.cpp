// The helper's open of a port, made by another user: started by root, it
// becomes the user named on its command line, opens the port as the helper
// does and prints why the port would not open, or "opened". An ordinary
// user meets a port that root's programs hold otherwise than root does: the
// TIOCEXCL they set refuses the open, and their descriptors cannot be read.

#include "link/serial.h"

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const passwd* user = getpwnam(argv[1]);
    if (user == nullptr || setgroups(0, nullptr) != 0 || setresgid(user->pw_gid, user->pw_gid, user->pw_gid) != 0 ||
        setresuid(user->pw_uid, user->pw_uid, user->pw_uid) != 0)
        return 1;
    Serial serial;
    std::puts(serial.Open(argv[2], 115200) ? "opened" : serial.LastFailure().c_str());
    return 0;
}
