#pragma once
// A board that can be unplugged and plugged in again: a pseudo-terminal with
// a link to it in a folder of its own, which stands for /dev/serial/by-id.
// Unplugging closes the board's side and removes the link; plugging in makes
// a new pseudo-terminal (with a new number) and the link again.

#include "pseudo_board.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class PluggableBoard {
public:
    static constexpr const char* kName = "usb-Test_Board_0001-if00";

    PluggableBoard();
    ~PluggableBoard();
    PluggableBoard(const PluggableBoard&) = delete;
    PluggableBoard& operator=(const PluggableBoard&) = delete;

    // The stand-in for /dev/serial/by-id.
    const std::string& Folder() const { return folder; }
    std::string LinkPath(const std::string& name = kName) const { return folder + "/" + name; }
    // A new board under `name` (another name is another board, such as a
    // bootloader); the board side of the last one, if still plugged, is
    // unplugged first.
    void Plug(const std::string& name = kName);
    void Unplug();
    bool Plugged() const { return board != nullptr; }
    PseudoBoard& Board() { return *board; }
    // Answers every detect request that came since the last call with a
    // detect response; false while nothing came.
    bool AnswerDetectRequests();

private:
    std::string folder;
    std::string linkName;
    std::unique_ptr<PseudoBoard> board;
};

// The device number of the device at `path` (a link is followed), 0 if none:
// a pseudo-terminal's node goes with its board side, the device stays while
// a descriptor holds it.
dev_t DeviceNumber(const std::string& path);
// The process (this one unless told) holds a descriptor of that device.
bool HoldsDevice(dev_t device, pid_t process = 0);
// This process's open descriptors, each as "number -> what it refers to"
// (a file, a device, "socket:[inode]"), in the order of their numbers.
std::vector<std::string> OpenDescriptors();
// Threads of this process.
int ThreadCount();
// The process's resident memory.
long ResidentKilobytes();
