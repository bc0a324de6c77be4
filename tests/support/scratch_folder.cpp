/*
 * Makes a temporary folder that is removed with its contents when the Folder goes, and reads,
 * writes and lists files there as raw bytes.
 */
#include "scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include <cstdlib>

namespace fs = std::filesystem;

Folder::Folder()
{
    char name[] = "/tmp/helper-test-XXXXXX";
    path = mkdtemp(name);
}

Folder::~Folder()
{
    // Restores the owner's access so remove_all can enter and empty a folder that a test made
    // unreadable.
    chmod(path.c_str(), 0700);
    fs::remove_all(path);
}

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
