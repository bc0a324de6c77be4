#pragma once
// Serial devices and their by-id links coming and going, as the kernel tells
// through inotify on the folders where they appear. The kernel's own device
// folder gets its nodes without any udev daemon (devtmpfs), so this works on
// machines and in containers that have none; udev's by-id links are watched
// too where udev makes them, and a folder that does not exist yet is watched
// through the nearest folder above it until it appears.

#include <string>
#include <vector>

class DeviceWatch {
public:
    explicit DeviceWatch(std::vector<std::string> folders);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // Readable when the kernel has something to tell; -1 when inotify could
    // not be had.
    int Descriptor() const { return inotify; }
    // Reads what the kernel told, without waiting: true when an entry came
    // or went in one of the folders (or one of them came or went).
    bool TakeChanges();

private:
    void WatchFolders();

    int inotify = -1;
    std::vector<std::string> folders;
    std::vector<int> folderWatches; // the folders' own watches, by folder; -1 while one is missing
    std::vector<int> watches;       // every watch of this round, folders above included
};
