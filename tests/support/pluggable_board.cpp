#include "pluggable_board.h"

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int EntryCount(const char* folder)
{
    int count = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

} // namespace

PluggableBoard::PluggableBoard()
{
    char name[] = "/tmp/helper-by-id-XXXXXX";
    if (mkdtemp(name) == nullptr)
        throw std::runtime_error("no folder for the board's link");
    folder = name;
}

PluggableBoard::~PluggableBoard()
{
    Unplug();
    std::error_code error;
    fs::remove_all(folder, error);
}

void PluggableBoard::Plug(const std::string& name)
{
    Unplug();
    board = std::make_unique<PseudoBoard>();
    linkName = name;
    fs::create_symlink(board->SlavePath(), LinkPath(linkName));
}

void PluggableBoard::Unplug()
{
    if (!board)
        return;
    std::error_code error;
    fs::remove(LinkPath(linkName), error);
    board.reset();
}

bool PluggableBoard::AnswerDetectRequests()
{
    if (!board || board->Drain().find("{DET}") == std::string::npos)
        return false;
    board->Send("{F01}");
    return true;
}

dev_t DeviceNumber(const std::string& path)
{
    struct stat device{};
    return stat(path.c_str(), &device) == 0 && S_ISCHR(device.st_mode) ? device.st_rdev : 0;
}

bool HoldsDevice(dev_t device, pid_t process)
{
    const std::string descriptors = "/proc/" + (process > 0 ? std::to_string(process) : "self") + "/fd";
    std::error_code error;
    for (auto it = fs::directory_iterator(descriptors, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        struct stat held{};
        if (stat(it->path().c_str(), &held) == 0 && S_ISCHR(held.st_mode) && held.st_rdev == device)
            return true;
    }
    return false;
}

int OpenDescriptorCount() { return EntryCount("/proc/self/fd") - 1; } // less the listing's own

int ThreadCount() { return EntryCount("/proc/self/task"); }

long ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
