// A temporary directory that is removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

namespace zuvo_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Copies every file of a directory into this one.
    void copy_from(const std::filesystem::path& dir);

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& bytes);

}  // namespace zuvo_test
