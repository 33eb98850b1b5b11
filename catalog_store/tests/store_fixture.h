// Shared set-up of the catalog store tests: a temporary directory as the
// kit's directory, a fresh store, and the errors that reach the error
// report dialog.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "catalog_store/catalog_db/catalog_db.h"
#include "runtime/files.h"
#include "runtime/headless.h"
#include "runtime/terms.h"
#include "tests/support/temp_dir.h"
#include "toolkit/program_hooks.h"
#include "toolkit/reset.h"

namespace cs::test {

inline rt::TaggedRecord product(const std::string& line, double price = 1.0, const std::string& desc = "") {
    return {{rt::FieldText{"line", line}, rt::FieldReal{"price", price}, rt::FieldText{"desc", desc}}};
}

inline std::string line_of(const rt::TaggedRecord& r) { return std::get<rt::FieldText>(r.fields.at(0)).value; }

// Runs f in a child process and gives its exit code (for faults that must
// not reach this process, such as a file size limit).
inline int in_child(const std::function<int()>& f) {
    pid_t pid = fork();
    if (pid == 0) _exit(f());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Files may grow to `bytes` at most: a write beyond fails as on a full disk.
// For child processes.
inline void limit_file_size(long bytes) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {};
    lim.rlim_cur = lim.rlim_max = bytes < 0 ? RLIM_INFINITY : static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &lim);
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_dir_ = rt::current_directory();
        rt::set_current_directory(dir.str());
        rt::start_headless();
        tk::reset_toolkit();
        cs::reset_catalog_store();
        tk::ProgramHooks hooks;
        hooks.error_text = [this](int code) {
            reported_.push_back(code);
            return std::string("Error");
        };
        tk::install_program_hooks(hooks);
        cs::set_active_file_display([this](const std::string& name) { banner = name; });
        cs::set_file_location(cs::kInFile);
    }
    void TearDown() override {
        cs::reset_catalog_store();
        rt::set_current_directory(old_dir_);
    }

    // The errors reported since the last call.
    std::vector<int> reported() {
        std::vector<int> out;
        out.swap(reported_);
        return out;
    }

    // A new catalog with the given categories, each with its products.
    void make_catalog_db(const std::string& name,
                         const std::vector<std::pair<std::string, std::vector<std::string>>>& categories) {
        ASSERT_TRUE(cs::create_catalog_db(name));
        std::string text;
        for (const auto& [category, lines] : categories) {
            text += category + "\n";
            std::vector<rt::TaggedRecord> records;
            for (const auto& line : lines) records.push_back(product(line, 1.5, "About " + line + "\n"));
            if (!records.empty()) {
                ASSERT_TRUE(cs::insert_product_records(category, records));
            }
        }
        ASSERT_TRUE(cs::set_catalog_setting("Categories", text));
    }

    // The lines of a category in number order.
    std::vector<std::string> lines_in_order(const std::string& category) {
        std::vector<std::string> out;
        auto last = cs::last_record_number(category);
        if (!last) return out;
        auto page = cs::read_product_record_page(category, 0, *last + 1);
        if (!page) return out;
        for (const auto& r : *page) out.push_back(line_of(r));
        return out;
    }

    std::string path(const std::string& name) const { return dir.str() + "/" + name; }

    zuvo_test::TempDir dir;
    std::string banner = "(none)";

private:
    std::string old_dir_;
    std::vector<int> reported_;
};

}  // namespace cs::test
