// For the fuzz targets of the catalog program's files: a temporary
// directory (removed at exit) as the current one while an input runs, a
// headless screen, and the errors the stores report left in dialogs nobody
// answers. The fuzzer's own directory is current again between inputs, as
// it reads and writes its corpus by relative names.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/files.h"
#include "runtime/headless.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/program_hooks.h"
#include "toolkit/reset.h"

namespace fuzz {

class InTempDir {
public:
    InTempDir() : home_(rt::current_directory()) {
        static std::string dir;
        first_ = dir.empty();
        if (first_) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "zuvo-fuzz-XXXXXX").string();
            if (!::mkdtemp(tmpl.data())) std::abort();
            dir = tmpl;
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            });
            rt::start_headless();
            tk::reset_toolkit();
            tk::ProgramHooks hooks;
            hooks.error_text = [](int) { return std::string("Error"); };
            tk::install_program_hooks(hooks);
        }
        rt::set_current_directory(dir);
    }
    ~InTempDir() {
        tk::reset_error_dialogs();
        rt::set_current_directory(home_);
    }
    InTempDir(const InTempDir&) = delete;
    InTempDir& operator=(const InTempDir&) = delete;
    // Whether this is the first input.
    bool first() const { return first_; }

private:
    std::string home_;
    bool first_ = false;
};

inline void write_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
    std::error_code ec;
    std::filesystem::remove(name + "-journal", ec);
}

}  // namespace fuzz
