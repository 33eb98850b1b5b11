/*
 * Gives a test a directory of its own, fills it with copies of program files, and reads or writes
 * whole files as bytes. The constructor creates the directory and the destructor deletes it.
 * Copying from the build's program folder goes by the list of shipped files.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zuvo_test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zuvo-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so tmpl holds the real name afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without a filesystem exception, which must not
    // leave a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> shipped_files() {
    std::ifstream in(ZUVO_SHIPPED_LIST);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    // An empty or unreadable list would otherwise make copy_from() copy nothing and say nothing.
    if (names.empty()) throw std::runtime_error("no list of shipped files: " + std::string(ZUVO_SHIPPED_LIST));
    return names;
}

void TempDir::copy_from(const std::filesystem::path& dir) {
    std::error_code ec;
    // Compares the directories themselves, not their spelling, so a relative path or a symbolic
    // link to the folder matches too.
    if (std::filesystem::equivalent(dir, ZUVO_DIST_DIR, ec)) {
        for (const auto& name : shipped_files())
            std::filesystem::copy_file(dir / name, path_ / name, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    // Copies one level only: subdirectories are passed over.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file())
            std::filesystem::copy_file(e.path(), path_ / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace zuvo_test
