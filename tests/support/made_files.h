// The tests of held files: their fixture, who made a database file, and the
// hidden names that a folder holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "runtime/database.h"
#include "runtime/held_files.h"
#include "tests/support/temp_dir.h"

namespace zuvo_test {

// Each test runs in a folder of its own, with unnamed new files and, as on a
// file system without them, with temporary names.
class NewFilesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        unsetenv("ZUVO_DRIVE_A");
        rt::held::set_unnamed_files(GetParam());
    }
    void TearDown() override {
        rt::db::set_step_hook(nullptr);
        rt::held::set_unnamed_files(true);
        for (auto sel : {rt::db::Selector::system, rt::db::Selector::master, rt::db::Selector::quantity})
            rt::db::close_database(sel);
    }
    bool unnamed() const { return GetParam(); }
    std::string path(const std::string& name) const { return dir.str() + "/" + name; }
    void empty_the_folder() const {
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    }
    TempDir dir;
};

inline std::string new_files_name(const ::testing::TestParamInfo<bool>& p) {
    return p.param ? "Unnamed" : "TemporaryName";
}

// The names in the folder that begin with ".".
inline std::set<std::string> hidden_files(const std::filesystem::path& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.') out.insert(e.path().filename().string());
    return out;
}

// Creates the database file, made by `who`: the one record of its chain
// "Made". It stays open under the selector.
inline void make_as(const std::string& file, const std::string& who, rt::db::Access access = {},
                    rt::db::Selector sel = rt::db::Selector::system) {
    rt::db::create_database(sel, file, access);
    rt::db::append_record(sel, "Made", rt::SystemRecord{"by", who});
}

// Who made the database file.
inline std::string maker_of(const std::string& file, rt::db::Selector sel = rt::db::Selector::system) {
    rt::db::open_database(sel, file);
    std::string who;
    if (auto r = rt::db::first_record(sel, "Made")) who = rt::db::fetch_as<rt::SystemRecord>(sel, *r).text;
    rt::db::close_database(sel);
    return who;
}

}  // namespace zuvo_test
