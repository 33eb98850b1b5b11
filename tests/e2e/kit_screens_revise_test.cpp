// Revise\Organize in the kit: paging, marks through a sort and unsort,
// deleting, and editing one product as text.
#include <cstdio>

#include "tests/e2e/kit_screens_session.h"

namespace kit_screens_test {
namespace {

// The list window stands at (10, 2): its rows from screen row 3, the item
// line from column 11, the "del" mark at column 64.
constexpr int kFirstRow = 3;
constexpr int kRows = 20;

class KitScreensRevise : public KitScreens {
protected:
    void open_revise() { step({"r", "Enter"}, "F2:Sort  F3:Unsort  <cr>:Edit  Esc:Exit"); }

    static std::string row_line(const zuvo_test::Picture& p, int row) { return columns(p.row(kFirstRow + row), 11, 40); }
    static std::string row_mark(const zuvo_test::Picture& p, int row) { return columns(p.row(kFirstRow + row), 64, 3); }
    std::string row_line(int row) { return row_line(t().picture(), row); }

    static std::vector<int> marked_rows(const zuvo_test::Picture& p) {
        std::vector<int> rows;
        for (int r = 0; r < kRows; ++r)
            if (row_mark(p, r) == "del") rows.push_back(r);
        return rows;
    }
    std::vector<int> marked_rows() { return marked_rows(t().picture()); }

    // Waits until the list shows these items from its first row, and the
    // marks on these rows.
    bool list_shows(const std::vector<std::string>& items, const std::vector<int>& marks) {
        return t().wait_until(
            [&](const zuvo_test::Picture& p) {
                for (std::size_t r = 0; r < items.size(); ++r)
                    if (trim(row_line(p, static_cast<int>(r))) != items[r]) return false;
                return marked_rows(p) == marks;
            },
            std::chrono::seconds(10), false, "the list in a new order");
    }

    // The highlighted row and its item, found by marking it and taking the
    // mark away again.
    std::pair<int, std::string> current() {
        t().keys({"DC"});
        std::pair<int, std::string> found{-1, ""};
        t().wait_until([&](const zuvo_test::Picture& p) {
            const auto marked = marked_rows(p);
            if (marked.size() == 1) found = {marked[0], trim(row_line(p, marked[0]))};
            return !marked.empty();
        });
        t().keys({"DC"});
        t().wait_until([&](const zuvo_test::Picture& p) { return marked_rows(p).empty(); });
        return found;
    }

    static std::string trim(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

std::string item(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Item %02d", n);
    return buf;
}

TEST_F(KitScreensRevise, PagesThroughTheRecords) {
    std::vector<std::string> items;
    for (int n = 0; n < 45; ++n) items.push_back('>' + item(n) + " $1");
    catalog_with(items);
    open_revise();
    EXPECT_EQ(row_line(0).rfind(item(0), 0), 0u);
    using Current = std::pair<int, std::string>;
    struct Step {
        std::vector<std::string> keys;
        Current current;
        std::string first_row;
    };
    const Step steps[] = {
        {{"Up"}, {0, item(0)}, item(0)},
        {{"Down"}, {1, item(1)}, item(0)},
        {{"PPage"}, {0, item(0)}, item(0)},
        {{"NPage"}, {19, item(19)}, item(0)},
        {{"NPage"}, {19, item(39)}, item(20)},
        {{"NPage"}, {19, item(44)}, item(25)},
        {{"NPage"}, {19, item(44)}, item(25)},
        {{"Down"}, {19, item(44)}, item(25)},
        {{"C-q", "C-r"}, {0, item(0)}, item(0)},
        {{"C-q", "C-c"}, {19, item(44)}, item(25)},
        {{"PPage", "Up"}, {0, item(24)}, item(24)},
        {{"PPage"}, {0, item(4)}, item(4)},
        {{"PPage"}, {0, item(0)}, item(0)},
    };
    for (const auto& s : steps) {
        t().keys(s.keys);
        EXPECT_EQ(current(), s.current) << s.keys.front();
        EXPECT_EQ(trim(row_line(0)), s.first_row) << s.keys.front();
    }
    // Up on the first row of a page that starts at 7 scrolls one row.
    t().keys({"C-q", "C-r"});
    for (int i = 0; i < 19; ++i) t().keys({"Down"});
    for (int i = 0; i < 7; ++i) t().keys({"Down"});
    for (int i = 0; i < 19; ++i) t().keys({"Up"});
    EXPECT_EQ(current(), Current(0, item(7)));
    t().keys({"Up"});
    EXPECT_EQ(current(), Current(0, item(6)));
    EXPECT_EQ(trim(row_line(1)), item(7));
    escape("F2:Sort");
    quit_from(2);
}

TEST_F(KitScreensRevise, MarksFollowTheirRecordsThroughSortAndUnsort) {
    catalog_with({">Zeta $1", ">alpha $2", ">Mid $3", ">Beta $4"});
    open_revise();
    // Del twice takes the mark away again.
    t().keys({"DC", "DC"});
    t().keys({"DC", "Down", "Down", "DC"});
    ASSERT_TRUE(t().wait_for("$3.00 del")) << t().screen_text();
    EXPECT_EQ(marked_rows(), (std::vector<int>{0, 2}));
    const std::vector<std::string> sorted = {"alpha", "Beta", "Mid", "Zeta"};
    t().keys({"F2"});
    ASSERT_TRUE(list_shows(sorted, {2, 3})) << t().screen_text();
    EXPECT_EQ(trim(row_line(3)), "Zeta");
    EXPECT_EQ(marked_rows(), (std::vector<int>{2, 3}));
    t().keys({"F3"});
    ASSERT_TRUE(list_shows({"Zeta", "alpha", "Mid", "Beta"}, {0, 2})) << t().screen_text();
    EXPECT_EQ(marked_rows(), (std::vector<int>{0, 2}));
    t().keys({"F2"});
    ASSERT_TRUE(list_shows(sorted, {2, 3})) << t().screen_text();
    // Esc deletes the marked records; the list opens again without them.
    escape("F2:Sort");
    open_revise();
    EXPECT_EQ(trim(row_line(0)), "alpha");
    EXPECT_EQ(trim(row_line(1)), "Beta");
    EXPECT_EQ(trim(row_line(2)), "");
    EXPECT_TRUE(marked_rows().empty());
    escape("F2:Sort");
    quit_from(2);

    CatalogFile db(dir.path() / "SHOP.DBA");
    const std::vector<std::pair<std::string, rt::Term>> numbers = {{"0", product("alpha", 2, "\n")},
                                                                   {"1", product("Beta", 4, "")}};
    EXPECT_EQ(db.index("Tools-cnt"), numbers);
    EXPECT_EQ(db.chain("Tools").size(), 2u);
}

TEST_F(KitScreensRevise, EditsTheHighlightedProductAsText) {
    catalog_with({">Hammer $12.50 A fine hammer", ">Saw $4"});
    open_revise();
    // The revise editor stands at (0, 6), its text from row 8.
    step({"Down", "Enter"}, "Line 1  Col 1");
    EXPECT_EQ(line(8).rfind("│>Saw    $4.00 ", 0), 0u) << line(8);
    t().keys({"End", "BSpace", "BSpace", "BSpace", "BSpace"});
    t().type("4.75");
    escape("Line 1");
    ASSERT_TRUE(t().wait_for("$4.75")) << t().screen_text();
    EXPECT_TRUE(t().wait_for("F2:Sort  F3:Unsort")) << t().screen_text();

    // Two items are refused, the cursor on the second ">"; nothing changes.
    step({"Enter"}, "Line 1  Col 1");
    EXPECT_EQ(line(8).rfind("│>Saw    $4.75 ", 0), 0u) << line(8);
    t().keys({"C-q", "C-c", "Enter"});
    t().type(">Nail $1");
    step({"Escape"}, "Only one item can replace this product: remove the second '>'.");
    EXPECT_TRUE(cursor_at(1, 9));
    t().keys({"C-q", "C-y", "BSpace"});
    escape("Line ");
    // A text emptied to nothing closes the editor and changes nothing.
    step({"Enter"}, "Line 1  Col 1");
    EXPECT_EQ(line(8).rfind("│>Saw    $4.75 ", 0), 0u) << line(8);
    t().keys({"C-q", "C-r", "C-y", "C-y"});
    escape("Line ");
    EXPECT_EQ(trim(row_line(1).substr(0, 3)), "Saw");
    escape("F2:Sort");
    quit_from(2);

    CatalogFile db(dir.path() / "SHOP.DBA");
    const std::vector<std::pair<std::string, rt::Term>> lines = {{"HAMMER", product("Hammer", 12.5, " A fine hammer\n")},
                                                                 {"SAW", product("Saw", 4.75, "")}};
    EXPECT_EQ(db.index("Tools-idx"), lines);
}

}  // namespace
}  // namespace kit_screens_test
