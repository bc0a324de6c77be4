#include "link/port_holder.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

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

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::string HolderOf(const std::string& devicePath, const std::string& procRoot)
{
    struct stat wanted{};
    if (stat(devicePath.c_str(), &wanted) != 0 || !S_ISCHR(wanted.st_mode))
        return {};
    const std::string self = std::to_string(getpid());
    std::error_code error;
    for (auto it = fs::directory_iterator(procRoot, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string pid = it->path().filename().string();
        struct stat owner{};
        if (!IsNumber(pid) || pid == self || stat(it->path().c_str(), &owner) != 0 || owner.st_uid != getuid())
            continue;
        if (!HoldsDevice(it->path(), wanted.st_rdev))
            continue;
        std::string name;
        std::getline(std::ifstream(it->path() / "comm"), name);
        return name + " (pid " + pid + ")";
    }
    return {};
}

std::string InUseText(const std::string& holder)
{
    return "in use by " + (holder.empty() ? std::string("another program") : holder);
}
