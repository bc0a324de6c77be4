#include "link/port_holder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Advice {
    const char* name; // as /proc/PID/comm gives it
    const char* line;
};

// Daemons that open boards' ports as soon as they appear, and how to keep
// each of them away.
constexpr Advice kAdvice[] = {
    {"ModemManager", "To keep ModemManager away: a udev rule with ENV{ID_MM_DEVICE_IGNORE}=\"1\" for the board, "
                     "or stop the ModemManager service"},
    {"brltty", "To keep brltty away: remove the brltty package, or its udev rule for CH340/CP210x adapters"},
};

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "1: FLOCK  ADVISORY  WRITE 9332 00:1b:3 0 EOF": the pid that holds a lock
// on the file MAJOR:MINOR:INODE (the device numbers of the filesystem that
// holds the node, devtmpfs or devpts, in hex; the inode in decimal). Empty
// for an OFD lock, which no single process holds (pid -1), another file, or
// a line that reads otherwise, such as a waiter's ("1: -> FLOCK ..."), whose
// fields come one later. A lock whose owner has gone shows pid 0, which no
// process has.
std::string LockerIn(const std::string& line, const struct stat& node)
{
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, file;
    if (!(fields >> number >> kind >> mode >> access >> pid >> file) || !IsNumber(pid))
        return {};
    unsigned fileMajor = 0, fileMinor = 0;
    unsigned long long inode = 0;
    char rest = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%llu%c", &fileMajor, &fileMinor, &inode, &rest) != 3)
        return {};
    const bool same = fileMajor == major(node.st_dev) && fileMinor == minor(node.st_dev) && inode == node.st_ino;
    return same ? pid : std::string();
}

// "avrdude (pid 4242)" with the advice for it, if any; empty when the
// process has gone.
std::string Named(const fs::path& process)
{
    std::string name;
    if (!std::getline(std::ifstream(process / "comm"), name))
        return {};
    std::string named = name + " (pid " + process.filename().string() + ")";
    for (const Advice& advice : kAdvice)
        if (name == advice.name)
            named += std::string("\n") + advice.line;
    return named;
}

std::string Locker(const fs::path& procRoot, const struct stat& node, const std::string& self)
{
    std::ifstream locks(procRoot / "locks");
    for (std::string line; std::getline(locks, line);) {
        const std::string pid = LockerIn(line, node);
        if (pid.empty() || pid == self)
            continue;
        if (std::string named = Named(procRoot / pid); !named.empty())
            return named;
    }
    return {};
}

bool HoldsDevice(const fs::path& process, dev_t device)
{
    std::error_code error;
    for (auto it = fs::directory_iterator(process / "fd", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        struct stat held{};
        if (stat(it->path().c_str(), &held) == 0 && S_ISCHR(held.st_mode) && held.st_rdev == device)
            return true;
    }
    return false;
}

std::string SameUserHolder(const fs::path& procRoot, dev_t device, const std::string& self)
{
    std::error_code error;
    for (auto it = fs::directory_iterator(procRoot, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string pid = it->path().filename().string();
        struct stat owner{};
        if (!IsNumber(pid) || pid == self || stat(it->path().c_str(), &owner) != 0 || owner.st_uid != getuid())
            continue;
        if (!HoldsDevice(it->path(), device))
            continue;
        if (std::string named = Named(it->path()); !named.empty())
            return named;
    }
    return {};
}

} // namespace

std::string HolderOf(const std::string& devicePath, const std::string& procRoot)
{
    struct stat wanted{};
    if (stat(devicePath.c_str(), &wanted) != 0 || !S_ISCHR(wanted.st_mode))
        return {};
    const std::string self = std::to_string(getpid());
    const std::string locker = Locker(procRoot, wanted, self);
    return locker.empty() ? SameUserHolder(procRoot, wanted.st_rdev, self) : locker;
}

std::string InUseText(const std::string& holder)
{
    return "in use by " + (holder.empty() ? std::string("another program") : holder);
}
