#pragma once
// Replacing a file whole: a crash, a kill or a power cut at any moment
// leaves either what the file held before or all of the new bytes, never a
// mixture, a part or nothing. The user's settings and the kept panes are
// written this way.

#include <string>
#include <string_view>
#include <sys/types.h>

// Makes `folder` and the folders above it that are missing, readable by the
// user alone; false with `failure` saying why.
bool MakeFolder(const std::string& folder, std::string& failure);

// How the new file stands. The settings and the kept panes are the user's
// alone, in a folder made for them; a file the user chose keeps the mode
// and owner it had, in the folder where it is.
struct ReplaceOptions {
    mode_t mode = 0600;
    uid_t owner = static_cast<uid_t>(-1); // -1: whoever writes it
    gid_t group = static_cast<gid_t>(-1);
    bool makeFolder = true;
};

// Writes `bytes` to a new file beside `path`, of the options' mode and
// owner, makes it last on disk, renames it over `path` and makes the rename
// last; makes the folder first when it is missing and the options say so.
// False with `failure` saying why, and errno the cause; `path` then holds
// what it held before and no new file is left. `path` is absolute.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& failure,
                 const ReplaceOptions& options = {});
