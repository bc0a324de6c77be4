#include "link/device_watch.h"

#include <algorithm>
#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

} // namespace

DeviceWatch::DeviceWatch(std::vector<std::string> watched) : folders(std::move(watched))
{
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    WatchFolders();
}

DeviceWatch::~DeviceWatch()
{
    if (inotify >= 0)
        close(inotify);
}

// Each folder is watched itself, or, while it does not exist, through the
// nearest folder above it, whose new subfolders then lead to it. Watches of
// an earlier round go first: a folder above that was only on the way to one
// that now exists has nothing more to tell.
void DeviceWatch::WatchFolders()
{
    for (int watch : watches)
        inotify_rm_watch(inotify, watch);
    watches.clear();
    folderWatches.assign(folders.size(), -1);
    if (inotify < 0)
        return;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        fs::path folder = folders[i];
        int watch = inotify_add_watch(inotify, folder.c_str(), kEntryEvents | kFolderGone | IN_ONLYDIR | IN_MASK_ADD);
        folderWatches[i] = watch;
        while (watch < 0 && folder.has_relative_path()) {
            folder = folder.parent_path();
            watch = inotify_add_watch(inotify, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_MASK_ADD);
        }
        if (watch >= 0)
            watches.push_back(watch);
    }
}

bool DeviceWatch::TakeChanges()
{
    bool changed = false, rewatch = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = inotify >= 0 ? read(inotify, buffer, sizeof buffer) : -1;
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const bool ofAFolder =
                std::find(folderWatches.begin(), folderWatches.end(), event->wd) != folderWatches.end();
            const bool newFolder = (event->mask & IN_ISDIR) != 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
            if ((ofAFolder && (event->mask & kFolderGone) != 0) || newFolder)
                rewatch = changed = true; // one of the folders went, or perhaps came
            else if (ofAFolder && (event->mask & kEntryEvents) != 0)
                changed = true;
        }
    }
    if (rewatch)
        WatchFolders();
    return changed;
}
