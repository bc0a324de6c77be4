/*
 * Builds this machine's device folders, with an environment variable able to move the by-id
 * folder, and turns port names into device paths.
 */
#include "link/device_folders.h"

#include <cstdlib>

DeviceFolders MachineDeviceFolders()
{
    DeviceFolders folders;
    // An unset or empty variable keeps the default by-id folder.
    if (const char* byId = std::getenv(kByIdFolderSetting); byId && *byId)
        folders.byId = byId;
    return folders;
}

std::string DevicePath(const std::string& portName)
{
    // "ttyACM0" becomes "/dev/ttyACM0"; a name with a slash, such as "/tmp/x", stays as given.
    return portName.find('/') == std::string::npos ? "/dev/" + portName : portName;
}
