// Both programs in a terminal, cell by cell: an error dialog stays whole on
// top of the box it came from, a colour change keeps the open boxes on the
// screen, and the cursor and the help line show what takes the keys.
#include <string>
#include <vector>

#include "tests/e2e/catalog_session.h"

namespace zuvo_test {
namespace {

std::string repeated(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

class ScreensOnTop : public CatalogSession {
protected:
    void SetUp() override {
        CatalogSession::SetUp();
        build_catalog();
    }
    // The dialog at columns 25-54, rows 6-13, its frame whole, its message
    // on the first row and no cursor.
    void expect_dialog(const std::string& message) {
        if (!t().wait_for(message)) fail_step("no dialog \"" + message + "\"\n" + t().screen_text());
        const auto rows = t().screen();
        const std::string across = repeated("─", 28);
        EXPECT_EQ(columns(rows[6], 25, 30), "┌" + across + "┐") << t().screen_text();
        for (int r = 7; r < 13; ++r)
            EXPECT_EQ(columns(rows[static_cast<std::size_t>(r)], 25, 1) + columns(rows[static_cast<std::size_t>(r)], 54, 1),
                      "││")
                << r << "\n" << t().screen_text();
        EXPECT_EQ(columns(rows[13], 25, 30), "└" + across + "┘") << t().screen_text();
        EXPECT_EQ(columns(rows[7], 26, static_cast<int>(message.size())), message);
        EXPECT_FALSE(t().cursor_visible());
    }
    // The screen shows exactly these rows again.
    void expect_screen(const std::vector<std::string>& rows) {
        for (int i = 0; i < 50 && t().screen() != rows; ++i) usleep(100000);
        EXPECT_EQ(t().screen(), rows) << t().screen_text();
    }
    // The screen once the program has drawn all it draws for the keys sent:
    // first what only the screen after them shows (the keys were handled),
    // then the same in two captures in a row (the drawing is done).
    std::vector<std::string> settled_screen(const TmuxSession::Condition& drawn, const std::string& what) {
        if (!t().wait_until(drawn, std::chrono::seconds(10), true, what))
            fail_step("the screen does not show " + what + "\n" + t().screen_text());
        auto last = t().screen();
        for (int i = 0; i < 100; ++i) {
            usleep(50000);
            auto now = t().screen();
            if (now == last) return now;
            last = std::move(now);
        }
        fail_step("the screen does not settle\n" + t().screen_text());
    }
    std::vector<std::string> settled_on(const std::string& item) {
        return settled_screen(
            [&](const Picture& p) { return p.attributes.find(kHighlight + item) != std::string::npos; },
            item + " highlighted");
    }
    // A RETRY/ABORT dialog that has taken Right: ABORT highlighted. Only a
    // dialog drawn after the keys sent before can show it so.
    void expect_abort_highlighted(const std::string& message) {
        if (!wait_highlighted("ABORT")) fail_step("no dialog with ABORT highlighted\n" + t().screen_text());
        expect_dialog(message);
    }
    // Screen in the Window box that the keys open, with a new background:
    // the screen shows what it showed before; Esc closes the Window box.
    void change_screen_colour(const std::vector<std::string>& to_window_box) {
        t().keys(to_window_box);
        const auto before = settled_screen([](const Picture& p) { return p.shows("Frame"); }, "the Window box");
        step({"s"}, "Screen color");
        t().keys({"Right"});
        t().keys({"Enter"});
        if (!t().wait_gone("Screen color")) fail_step("the colour chooser stays\n" + t().screen_text());
        expect_screen(before);
        escape("Frame");
    }
};

TEST_F(ScreensOnTop, CatalogDialogsStayWholeOverTheirBoxes) {
    struct Case {
        std::vector<std::string> moves;  // to the item; Enter chooses it
        std::string item;
        int boxes;  // open afterwards
    };
    // Invoice > View, and Invoice > Output > File: no customer data yet.
    const std::vector<Case> cases = {{{"i", "Down"}, "View", 1}, {{"i", "o", "Down"}, "File", 2}};
    start_past_credits();
    for (const auto& c : cases) {
        for (const auto& k : c.moves) t().keys({k});
        const auto before = settled_on(c.item);
        t().keys({"Enter"});
        expect_dialog("No customer data.");
        t().keys({"Enter"});
        ASSERT_TRUE(t().wait_gone("No customer data.")) << t().screen_text();
        expect_screen(before);
        for (int i = 0; i < c.boxes; ++i) escape(i + 1 == c.boxes ? "Prepare" : "Modem");
    }
    quit_catalog();
}

TEST_F(ScreensOnTop, CatalogPrinterFailureDialogStaysWholeThroughRetry) {
    start_past_credits({{"ZUVO_PRINTER", "|false"}});
    prepare_invoice({"Ann Lee", "", "", "", "", "ca"}, "4111");
    t().keys({"o"});
    const auto before = settled_screen([](const Picture& p) { return p.shows("Modem"); }, "the Output box");
    // Printer is the Output box's current item.
    t().keys({"Enter"});
    expect_dialog("Check printer.");
    // RETRY prints again, and fails again: the new dialog takes Right.
    t().keys({"Enter"});
    t().keys({"Right"});
    expect_abort_highlighted("Check printer.");
    t().keys({"Enter"});
    ASSERT_TRUE(t().wait_gone("Check printer.")) << t().screen_text();
    expect_screen(before);
    quit_catalog();
}

TEST_F(ScreensOnTop, KitDriveNotReadyStaysWholeOverTheMasterBox) {
    // The catalog file SHOP.DBA that the set-up built from.
    start({{"ZUVO_DRIVE_A", dir.str() + "/no-such-drive"}});
    step({"f", "p"}, "SHOP");
    step({"Enter"}, "Active File : SHOP");
    escape("cLose");
    t().keys({"m", "Down"});
    const auto before = settled_on("drive A:");
    t().keys({"Enter"});
    expect_dialog("Drive is not ready.");
    t().keys({"Enter"});  // RETRY
    t().keys({"Right"});
    expect_abort_highlighted("Drive is not ready.");
    t().keys({"Enter"});  // ABORT
    ASSERT_TRUE(t().wait_gone("Drive is not ready.")) << t().screen_text();
    expect_screen(before);
    escape("drive B:");
    quit();
}

// Colors > Window > Screen with a new background: the boxes stay as they
// were, on top of the redrawn windows, and take keys.
TEST_F(ScreensOnTop, ColourChangesKeepTheOpenBoxes) {
    start_past_credits();
    change_screen_colour({"Enter", "Enter"});
    EXPECT_EQ(columns(line(2), 1, 8), "┌──────┐");
    EXPECT_EQ(columns(line(3), 1, 8), "│Window│");
    EXPECT_EQ(columns(line(4), 1, 8), "│Menu  │");
    EXPECT_EQ(columns(line(5), 1, 8), "└──────┘");
    step({"Down", "Enter"}, "Highlight");
    quit_catalog();
    EXPECT_NE(out_file("SHOP.CFG").find("start_window_colors(23,7)\r\n"), std::string::npos) << out_file("SHOP.CFG");

    // The kit: sYstem > Colors > Window > Screen.
    start();
    change_screen_colour({"y", "Enter", "w"});
    step({"Down", "Enter"}, "Highlight");
    close_boxes(3);
    quit();
}

TEST_F(ScreensOnTop, TheCursorAndTheHelpLineFollowWhatTakesTheKeys) {
    start_past_credits();
    // "Invalid state name.": no cursor in the dialog; OK puts it back in ST.
    step({"i", "p", "c"}, "Press <cr> to cycle through fields.");
    t().type("Ann");
    for (int i = 0; i < 5; ++i) t().keys({"Enter"});
    t().type("DE");
    t().keys({"Escape"});
    expect_dialog("Invalid state name.");
    t().keys({"Enter"});
    ASSERT_TRUE(t().wait_gone("Invalid state name.")) << t().screen_text();
    EXPECT_TRUE(t().cursor_visible());
    EXPECT_EQ(t().cursor(), std::make_pair(62, 19));
    t().keys({"BSpace", "BSpace"});
    t().type("ca");
    t().keys({"Escape"});
    ASSERT_TRUE(t().wait_for("Select how to ship merchandise.")) << t().screen_text();
    escape("UPS");
    escape("Customer data");
    escape("Prepare");

    // The item screen: after the details the cursor is in the quantity
    // field at once; after Esc the help line is the Select box's.
    step({"s"}, "Toys");
    step({"Enter"}, kTotalsLabel);
    t().type("2");
    ASSERT_TRUE(t().wait_for("│2 ")) << t().screen_text();
    EXPECT_EQ(t().cursor(), std::make_pair(2, 1));
    step({"F1"}, "Details");
    escape("Details");
    ASSERT_TRUE(t().wait_for("F1-More Info")) << t().screen_text();
    EXPECT_TRUE(t().cursor_visible());
    EXPECT_EQ(t().cursor(), std::make_pair(2, 1));
    escape(kTotalsLabel);
    ASSERT_TRUE(t().wait_for("Select category and items.")) << t().screen_text();
    EXPECT_EQ(t().screen_text().find("Use numeric keys"), std::string::npos) << t().screen_text();
    EXPECT_EQ(columns(line(3), 35, 7), "│Books│");
    EXPECT_FALSE(t().cursor_visible());
    quit_catalog();
}

}  // namespace
}  // namespace zuvo_test
