// The kit in a real terminal: the program folder copied to a temporary
// directory, the kit started in it, keys sent and the screen read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog_store/catalog_db/catalog_db.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace zuvo_test {

// Thrown by a step that failed: the test ends there rather than waiting out
// the timeout of every step after it. gtest reports it after the step's own
// failure.
struct StepFailed : std::runtime_error {
    StepFailed() : std::runtime_error("the test ends at its first failed step, reported above") {}
};

// Records the failure and ends the test.
[[noreturn]] inline void fail_step(const std::string& message) {
    [&] { FAIL() << message; }();
    throw StepFailed();
}

inline const std::string kReady = "Active File :";
inline const std::string kHighlight = "\x1b[30m\x1b[47m";  // the menu bar attribute 0x70

// The byte offset of a column in a UTF-8 screen line.
inline std::size_t at_column(const std::string& s, int col) {
    std::size_t i = 0;
    for (int c = 0; c < col && i < s.size(); ++c) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

inline std::string columns(const std::string& s, int from, int count) {
    std::size_t a = at_column(s, from), b = at_column(s, from + count);
    return s.substr(a, b - a);
}

// The program folder copied to a temporary directory, the kit started in it.
class KitSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TmuxSession::available());
        dir.copy_from(ZUVO_DIST_DIR);
    }

    void start(const std::map<std::string, std::string>& env = {}) {
        session.reset();
        session = std::make_unique<TmuxSession>(
            "./ZUVO 2>" + zuvo_test::shell_quote(dir.str() + "/err.txt"), dir.str(), env);
        if (!session->wait_for(kReady)) fail_step("the kit did not start\n" + session->screen_text());
    }

    // Each step below ends the test when it fails.

    // Sends keys and waits until the screen shows the text.
    void step(const std::vector<std::string>& keys, const std::string& shows) {
        t().keys(keys);
        if (!t().wait_for(shows))
            fail_step("after " + keys.back() + " the screen does not show \"" + shows + "\"\n" + t().screen_text());
    }
    // Sends keys that change the screen, with no text of their own to wait
    // for (a list box over the item that names it), and waits for a change.
    void step_changes(const std::vector<std::string>& keys) {
        t().keys(keys);
        if (!t().wait_changed()) fail_step("after " + keys.back() + " the screen stays\n" + t().screen_text());
    }
    // Sends keys and waits until the text is gone from the screen.
    void step_gone(const std::vector<std::string>& keys, const std::string& gone) {
        t().keys(keys);
        if (!t().wait_gone(gone))
            fail_step("after " + keys.back() + " the screen still shows \"" + gone + "\"\n" + t().screen_text());
    }
    // Esc on its own, so that it is not taken for the start of a key.
    void escape(const std::string& gone) { step_gone({"Escape"}, gone); }
    // Esc n times, the last one closing the box hung from the menu bar: the
    // bar's lower edge (row 2) is whole again.
    void close_boxes(int n) {
        for (int i = 0; i < n; ++i) t().keys({"Escape"});
        if (!t().wait_until([](const Picture& p) { return p.row(2).find("┌") == std::string::npos; },
                            std::chrono::seconds(10), false, "no box under the menu bar"))
            fail_step("a box stays open under the menu bar\n" + t().screen_text());
    }
    // Waits until the text stands highlighted (an item, a dialog's button).
    bool wait_highlighted(const std::string& text) {
        return t().wait_until([&](const Picture& p) { return p.attributes.find(kHighlight + text) != std::string::npos; },
                              std::chrono::seconds(10), true, text + " highlighted");
    }

    // Sends keys, then checks the text row of a framed edit line: its cells
    // from column col on, and the cursor in that row at cursor_col.
    struct FieldView {
        std::vector<std::string> keys;
        std::string cells;
        int cursor_col;
    };
    void expect_field_view(const FieldView& v, int row, int col) {
        SCOPED_TRACE(v.cells);
        t().keys(v.keys);
        // Both cells and cursor: a key may move the cursor only.
        const auto shown = [&](const Picture& p) {
            return columns(p.row(row), col, static_cast<int>(v.cells.size())) == v.cells &&
                   p.cursor == std::make_pair(v.cursor_col, row);
        };
        if (!t().wait_until(shown, std::chrono::seconds(10), false, "\"" + v.cells + "\" and the cursor"))
            fail_step("the line does not show \"" + v.cells + "\"\n" + t().screen_text());
        EXPECT_EQ(columns(line(row), col, static_cast<int>(v.cells.size())), v.cells);
        EXPECT_EQ(t().cursor(), std::make_pair(v.cursor_col, row));
    }

    void quit() {
        t().keys({"q"});
        t().keys({"Enter"});
        auto code = t().wait_exit();
        if (code != 0)
            fail_step((code ? "the kit ended with " + std::to_string(*code) : std::string("the kit did not end")) +
                      "\n" + t().screen_text());
    }

    // A catalog file in the kit's folder, with its Categories text.
    void make_catalog(const std::string& name, const std::string& categories) {
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        cs::set_file_location(cs::kInFile);
        bool made = cs::create_catalog_db(name) && cs::set_catalog_setting("Categories", categories);
        cs::close_catalog_db();
        std::filesystem::current_path(here);
        if (!made) fail_step("the catalog " + name + " could not be made");
    }

    std::string line(int row) { return t().screen().at(static_cast<std::size_t>(row)); }
    std::string file(const std::string& name) { return zuvo_test::read_file(dir.path() / name); }
    TmuxSession& t() { return *session; }

    TempDir dir;
    std::unique_ptr<TmuxSession> session;
};

}  // namespace zuvo_test
