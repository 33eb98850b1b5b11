// Shared set-up of the toolkit tests: a fresh headless screen and toolkit.
#pragma once

#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/error.h"
#include "runtime/headless.h"
#include "runtime/windows.h"
#include "toolkit/program_hooks.h"
#include "toolkit/reset.h"

namespace tk::test {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        keys = &rt::start_headless();
        reset_toolkit();
        install_program_hooks({});
    }
    rt::HeadlessBackend* keys = nullptr;
};

// Characters of a screen row from column c0, n of them.
inline std::string cells(int row, int c0, int n) {
    return rt::screen_row(row).substr(static_cast<std::size_t>(c0), static_cast<std::size_t>(n));
}

// Attributes of a screen row from column c0 as a list of hex bytes.
inline std::string attrs(int row, int c0, int n) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (int c = c0; c < c0 + n; ++c) {
        int a = rt::screen_cell(row, c).attr;
        if (!s.empty()) s += ' ';
        s += hex[a >> 4];
        s += hex[a & 15];
    }
    return s;
}

// A row of attributes as a map: ' ' for screen, 'h' for highlight, 'b' for
// the bar attribute, 'f' for frame, '?' for anything else.
inline std::string attr_map(int row, int c0, int n, int screen, int highlight, int bar, int frame = -1) {
    std::string s;
    for (int c = c0; c < c0 + n; ++c) {
        int a = rt::screen_cell(row, c).attr;
        s += a == bar ? 'b' : a == highlight ? 'h' : a == screen ? ' ' : a == frame ? 'f' : '?';
    }
    return s;
}

using zuvo_test::error_of;

}  // namespace tk::test
