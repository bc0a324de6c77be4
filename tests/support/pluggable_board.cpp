/*
 * Backs PluggableBoard with a temporary folder whose symbolic link points at the current
 * pseudo-terminal. Also offers probes of this process read from /proc: descriptors, threads,
 * resident memory and who holds a device.
 */
#include "pluggable_board.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Counts entries until the first error, so a folder that can't be opened counts 0.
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
    // Removes any link of the previous name first, since create_symlink throws when the name
    // already exists.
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
    // One response goes back however many requests the drained bytes held; anything else that was
    // read is dropped.
    if (!board || board->Drain().find("{DET}") == std::string::npos)
        return false;
    board->Send("{F01}");
    return true;
}

dev_t DeviceNumber(const std::string& path)
{
    struct stat device{};
    // stat follows the link; anything but a character device gives 0.
    return stat(path.c_str(), &device) == 0 && S_ISCHR(device.st_mode) ? device.st_rdev : 0;
}

bool HoldsDevice(dev_t device, pid_t process)
{
    const std::string descriptors = "/proc/" + (process > 0 ? std::to_string(process) : "self") + "/fd";
    std::error_code error;
    for (auto it = fs::directory_iterator(descriptors, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        struct stat held{};
        // Each entry is a link to what the descriptor refers to, and stat follows it; a process
        // whose entries can't be listed counts as holding nothing.
        if (stat(it->path().c_str(), &held) == 0 && S_ISCHR(held.st_mode) && held.st_rdev == device)
            return true;
    }
    return false;
}

std::vector<std::string> OpenDescriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return {};
    // The map keeps the listing sorted by number, whatever order readdir gives.
    std::map<int, std::string> open;
    while (const dirent* entry = readdir(folder)) {
        const int number = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || number == dirfd(folder)) // not the listing's own
            continue;
        std::error_code gone; // closed meanwhile by another thread: listed without a target
        open[number] = fs::read_symlink(fs::path("/proc/self/fd") / entry->d_name, gone).string();
    }
    closedir(folder);
    std::vector<std::string> listed;
    for (const auto& [number, target] : open)
        listed.push_back(std::to_string(number) + " -> " + target);
    return listed;
}

int ThreadCount() { return EntryCount("/proc/self/task"); }

long ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // The second field of statm is resident pages: with 4096-byte pages, 1000 pages give 4000 KB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
