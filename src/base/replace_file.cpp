#include "base/replace_file.h"

#include <glib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Failed(std::string& failure, const std::string& what)
{
    failure = what + ": " + std::strerror(errno);
    return false;
}

// Says why, removes the new file and leaves errno as the cause, for a
// caller that words the failure its own way.
bool Abandon(std::string& failure, const std::string& what, int file, const std::string& fresh)
{
    const int cause = errno;
    Failed(failure, what);
    if (file >= 0)
        close(file);
    unlink(fresh.c_str());
    errno = cause;
    return false;
}

// The owner first: a change of owner may clear mode bits.
bool Shape(int file, const ReplaceOptions& options)
{
    struct stat made {};
    if (fstat(file, &made) != 0)
        return false;
    const uid_t owner = options.owner != made.st_uid ? options.owner : static_cast<uid_t>(-1);
    const gid_t group = options.group != made.st_gid ? options.group : static_cast<gid_t>(-1);
    const bool changesOwner = owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1);
    if (changesOwner && fchown(file, owner, group) != 0)
        return false;
    return (made.st_mode & 07777) == options.mode || fchmod(file, options.mode) == 0;
}

bool WriteAll(int file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename is an entry in the folder: it lasts once the folder does. Not
// every file system syncs a folder; the new file is in place either way.
void SyncFolder(const std::string& folder)
{
    const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    fsync(handle);
    close(handle);
}

} // namespace

bool MakeFolder(const std::string& folder, std::string& failure)
{
    return g_mkdir_with_parents(folder.c_str(), 0700) == 0 || Failed(failure, "cannot make " + folder);
}

// GLib's g_file_set_contents_full does the same, but opens its new file
// without O_CLOEXEC: a terminal the debug console starts meanwhile, from
// another thread, would keep it open for its whole life.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& failure,
                 const ReplaceOptions& options)
{
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (options.makeFolder && !MakeFolder(folder, failure))
        return false;
    std::string fresh = path + ".new-XXXXXX";
    const int file = mkostemp(fresh.data(), O_CLOEXEC);
    if (file < 0)
        return Failed(failure, "cannot make a file beside " + path);
    if (!WriteAll(file, bytes) || !Shape(file, options) || fsync(file) != 0)
        return Abandon(failure, "cannot write " + fresh, file, fresh);
    if (close(file) != 0 || rename(fresh.c_str(), path.c_str()) != 0)
        return Abandon(failure, "cannot put " + fresh + " in place of " + path, -1, fresh);
    SyncFolder(folder);
    return true;
}
