#pragma once
// Where the machine shows its serial devices. Tests point the by-id folder
// at a folder of their own, where links to pseudo-terminals stand for boards.

#include "link/port_list.h"

#include <string>

struct DeviceFolders {
    std::string dev = "/dev";
    // Links named after the board's USB identity (udev makes them).
    std::string byId = "/dev/serial/by-id";
    std::string sysfsTty = kSysfsTtyRoot;
    std::string proc = "/proc";
};

// The environment variable that names another by-id folder.
constexpr const char* kByIdFolderSetting = "CONFIG_HELPER_BY_ID_FOLDER";

// This machine's folders, the by-id folder as the environment asks.
DeviceFolders MachineDeviceFolders();

// The device path for a port name: a name without a slash is looked up
// under /dev.
std::string DevicePath(const std::string& portName);
