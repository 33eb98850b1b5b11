// A temporary directory that is removed with everything in it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zuvo_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Copies every file of a directory into this one; from the build's
    // program folder only the files the build ships, never what a user of
    // the kit left there.
    void copy_from(const std::filesystem::path& dir);

private:
    std::filesystem::path path_;
};

// The names of the files the build ships in its program folder.
std::vector<std::string> shipped_files();

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& bytes);

}  // namespace zuvo_test
