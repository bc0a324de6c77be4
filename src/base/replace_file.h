#pragma once
// Replacing a file whole: a crash, a kill or a power cut at any moment
// leaves either what the file held before or all of the new bytes, never a
// mixture, a part or nothing. The user's settings and the kept panes are
// written this way.

#include <string>
#include <string_view>

// Makes `folder` and the folders above it that are missing, readable by the
// user alone; false with `failure` saying why.
bool MakeFolder(const std::string& folder, std::string& failure);

// Writes `bytes` to a new file beside `path`, readable by the user alone,
// makes it last on disk, renames it over `path` and makes the rename last;
// makes the folder first when it is missing. False with `failure` saying
// why; `path` then holds what it held before and no new file is left.
// `path` is absolute.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& failure);
