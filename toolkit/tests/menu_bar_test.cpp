/*
 * Builds horizontal menu bars from comma-separated text and checks them cell by cell, then moves
 * the current item with keys and checks which keys the bar accepts. A bar is built under a name,
 * shown and then driven by that name, and showing it needs bar colours for its colour set. In the
 * attribute maps b marks the current item, h a hot key and a blank plain text.
 */
#include "toolkit/menus/menu_bar.h"

#include "runtime/keys.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/named_windows.h"

namespace tk::test {
namespace {

const std::string kFrame(rt::kSingleFrame);
// Commas end the items and are drawn as blanks, and the other blanks are kept as spacing. The
// first capital of an item is its hot key, so "sYstem" answers to Y.
const std::string kKitBar = "  File,   sYstem,   Catalog,   Invoicing,    Master,   Quit  ";
const std::string kCatalogBar = " Colors,           News,           Select,           Invoice,           Quit  ";

class Bar : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The order is screen, frame, highlight, bar: highlight colours the hot keys and bar the
        // current item.
        set_bar_colors("Menu", 0x07, 0x07, 0x0F, 0x70);
    }
    void show(const std::string& text) {
        ASSERT_TRUE(build_bar("bar", text, kFrame, "Menu"));
        ASSERT_TRUE(show_bar("bar", 0, 0));
    }
    std::string marks(int n) { return attr_map(1, 1, n, 0x07, 0x0F, 0x70); }
    Symbol current() { return bar_current_item("bar")->item; }
};

std::string without_commas(std::string s) {
    for (char& c : s)
        if (c == ',') c = ' ';
    return s;
}

TEST_F(Bar, KitBarCellByCell) {
    show(kKitBar);
    EXPECT_EQ(cells(0, 0, 63), '\xDA' + std::string(61, '\xC4') + "\xBF");
    EXPECT_EQ(cells(1, 0, 63), '\xB3' + without_commas(kKitBar) + "\xB3");
    EXPECT_EQ(cells(2, 0, 63), "\xC0" + std::string(61, '\xC4') + "\xD9");
    EXPECT_EQ(marks(61), "  bbbb     h        h          h             h         h     ");
    EXPECT_EQ(rt::screen_cell(1, 0).attr, 0x07);
    EXPECT_EQ(cells(1, 63, 17), std::string(17, ' '));
    // The text has 61 characters and the frame adds 2.
    EXPECT_EQ(window_size("bar")->width, 63);
}

TEST_F(Bar, CatalogBarCellByCell) {
    std::vector<Symbol> told;
    ProgramHooks hooks;
    hooks.kind = ProgramKind::catalog_program;
    // The hook holds a reference to told, so told has to live as long as the hook can be called.
    hooks.show_instruction = [&](const Symbol& s) {
        told.push_back(s);
        return true;
    };
    install_program_hooks(hooks);
    auto items = build_bar("bar", kCatalogBar, kFrame, "Menu");
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, (std::vector<Symbol>{"Colors", "News", "Select", "Invoice", "Quit"}));
    ASSERT_TRUE(show_bar("bar", 0, 0));
    EXPECT_EQ(cells(1, 0, 80), '\xB3' + without_commas(kCatalogBar) + "\xB3");
    EXPECT_EQ(cells(0, 79, 1), "\xBF");
    EXPECT_EQ(marks(78), " bbbbbb            h               h                 h                  h     ");
    // Showing tells the first item's instruction; moving tells nothing.
    EXPECT_EQ(told, std::vector<Symbol>{"Colors"});
    bar_key("bar", rt::key::Right);
    EXPECT_EQ(told.size(), 1u);
    // "News" starts at offset 19 of the text, and "Colors" falls back to its hot-key mark at
    // offset 1.
    EXPECT_EQ(marks(78).substr(0, 24), " h" + std::string(17, ' ') + "bbbb ");
}

TEST_F(Bar, KeysMoveTheCurrentItem) {
    show(kKitBar);
    struct Case {
        int code;
        bool moves;
        const char* item;
    };
    // The walk starts on "File", so Left wraps to "Quit" and Right wraps back. 0x151 counts by its
    // low byte, 0x51, which is 'Q'. A letter without an item, Enter and Esc return false and leave
    // the current item alone.
    const Case walk[] = {
        {rt::key::Left, true, "Quit"},     {rt::key::Right, true, "File"}, {'c', true, "Catalog"},
        {'Y', true, "sYstem"},             {0x151, true, "Quit"},          {'z', false, "Quit"},
        {rt::key::Enter, false, "Quit"},   {rt::key::Esc, false, "Quit"},  {'m', true, "Master"},
        {rt::key::Right, true, "Quit"},
    };
    for (const auto& c : walk) {
        EXPECT_EQ(bar_key("bar", c.code), c.moves) << c.code;
        EXPECT_EQ(current(), c.item) << c.code;
    }
    // The old item went back to its hot-key mark.
    EXPECT_EQ(marks(61), "  h        h        h          h             h         bbbb  ");
}

TEST_F(Bar, SharedAndMissingHotKeys) {
    show(" Alpha, Another, plain, Beta ");
    // The search starts at the left end whatever the current item is, so 'a' stays on "Alpha" here
    // and later goes back to it from "Another".
    EXPECT_TRUE(bar_key("bar", 'a'));
    EXPECT_EQ(current(), "Alpha");
    bar_key("bar", rt::key::Right);
    EXPECT_EQ(current(), "Another");
    EXPECT_TRUE(bar_key("bar", 'A'));
    EXPECT_EQ(current(), "Alpha");
    // No capital: no mark, reached by Left and Right, or by a code whose low
    // byte is 0xFF.
    EXPECT_EQ(marks(28).substr(16, 5), "     ");
    EXPECT_TRUE(bar_key("bar", 0x1FF));
    EXPECT_EQ(current(), "plain");
    EXPECT_EQ(bar_current_item("bar")->hot_key, 0xFF);
}

TEST_F(Bar, OneItemAndBadTexts) {
    show("Quit");
    // The result says that the key was accepted, not that the item changed: with one item both
    // arrows wrap onto it.
    EXPECT_TRUE(bar_key("bar", rt::key::Left));
    EXPECT_TRUE(bar_key("bar", rt::key::Right));
    EXPECT_EQ(current(), "Quit");
    // An empty item fails the whole build before a window is defined, so later calls with that
    // name fail too.
    EXPECT_FALSE(build_bar("bad", "a,,b", kFrame, "Menu"));
    EXPECT_FALSE(window_size("bad"));
    EXPECT_FALSE(show_bar("bad", 0, 0));
    EXPECT_FALSE(bar_key("bad", rt::key::Left));
    EXPECT_FALSE(bar_current_item("never"));
}

TEST_F(Bar, ShowNeedsTheMenuColours) {
    set_window_colors("Other", 7, 7);
    build_bar("bar", "File,Quit", kFrame, "Other");
    // Window colours alone are not enough: the set "Other" has no bar colours, so nothing is
    // opened.
    EXPECT_FALSE(show_bar("bar", 0, 0));
    EXPECT_EQ(rt::current_window(), rt::kWholeScreen);
}

TEST_F(Bar, RedrawTakesNewColoursAndKeepsTheCurrentWindow) {
    show(kKitBar);
    bar_key("bar", 'c');
    set_window_colors("Window", 0x07, 0x07);
    define_window("other", 10, 3, kFrame, "", 255, "Window");
    open_window("other", 0, 10);
    set_bar_colors("Menu", 0x17, 0x1E, 0x1F, 0x4F);
    ASSERT_TRUE(redraw_bar("bar"));
    // The bar was drawn in its own window, and the window opened after it is current again.
    EXPECT_EQ(current_window_name(), "other");
    EXPECT_EQ(attr_map(1, 1, 61, 0x17, 0x1F, 0x4F), "  h        h        bbbbbbb    h             h         h     ");
    EXPECT_EQ(rt::screen_cell(0, 0).attr, 0x1E);
}

TEST_F(Bar, ColoursAreKeptPerSet) {
    EXPECT_FALSE(get_bar_colors("none"));
    auto c = get_bar_colors("Menu");
    // The values checked below are the ones SetUp gave to "Menu", where 15 is 0x0F.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->screen, 7);
    EXPECT_EQ(c->highlight, 15);
    EXPECT_EQ(c->bar, 0x70);
}

}  // namespace
}  // namespace tk::test
