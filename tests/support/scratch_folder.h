#pragma once
// Files for tests that read and write on disk: a folder of the test's own,
// and whole files put and read back as bytes.

#include <set>
#include <string>

// A folder of the test's own, gone with it, whatever a test made of its mode.
struct Folder {
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string path;
};

std::string Contents(const std::string& path);
void Put(const std::string& path, const std::string& bytes);
// The names in `folder`, without the folder.
std::set<std::string> Names(const std::string& folder);
