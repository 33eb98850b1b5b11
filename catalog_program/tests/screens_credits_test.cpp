#include <set>
#include <string>

#include "catalog_program/screens/credits.h"
#include "catalog_program/tests/screens_fixture.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/tests/menu_trees.h"

namespace cp::test {
namespace {

TEST(CreditsText, LayoutOfTheLines) {
    const auto& lines = credits_lines();
    ASSERT_EQ(lines.size(), 22u);
    for (const auto& l : lines) EXPECT_LE(l.size(), 78u) << l;
    for (std::size_t i : {11u, 14u, 18u, 20u}) EXPECT_EQ(lines[i], "") << i + 1;
    EXPECT_EQ(lines[21].size(), 67u);
    EXPECT_EQ(lines[21].substr(42), "Press any key to continue");
    // The logo in columns 2 to 58, of the double-line box characters; the
    // maker's credit beside it on lines 8 and 9.
    const std::set<unsigned char> box = {0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBE, 0xC8, 0xC9,
                                         0xCC, 0xCD, 0xCE, 0xD2, 0xD3, 0xD5, 0xD6};
    for (std::size_t i = 0; i < 11; ++i)
        for (std::size_t c = 0; c < lines[i].size(); ++c) {
            auto b = static_cast<unsigned char>(lines[i][c]);
            if (b >= 0x80) {
                EXPECT_TRUE(box.count(b)) << "line " << i + 1;
                EXPECT_TRUE(c >= 2 && c <= 58) << "line " << i + 1;
            }
        }
    EXPECT_EQ(lines[7].substr(40), "    Catalog software");
    EXPECT_NE(lines[8].find("Tovanel"), std::string::npos);
    EXPECT_GT(lines[8].find("Tovanel"), 41u);
    std::string all;
    for (const auto& l : lines) all += l;
    EXPECT_NE(all.find("ZUVO"), std::string::npos);
}

class Credits : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ASSERT_TRUE(open_title_windows());
        ASSERT_TRUE(define_credits_window());
        tk::test::build_catalog_menu("Tools", "UPS", "VISA");
    }
};

TEST_F(Credits, CoversTheScreenUntilAKeyAndTakesTheWholeKey) {
    struct Case {
        std::string typed;  // the key at the banner, as the terminal sends it
    };
    for (const Case& c : {Case{"\x1b[A"}, Case{"\x1bOP"}, Case{"\x1b[15~"}, Case{"\x1b[1;5C"}, Case{"\r"},
                          Case{"\x1b"}, Case{"x"}, Case{"\x0b"}}) {
        keys->type_bytes(c.typed);
        keys->type_text("N");
        ASSERT_TRUE(show_credits_banner());
        // What the customer saw while the key was awaited.
        const auto& seen = keys->last_presented();
        EXPECT_EQ(seen.cells[0][0].ch, 0xDA);
        EXPECT_EQ(seen.cells[24][79].ch, 0xD9);
        EXPECT_EQ(seen.cells[22][43].ch, 'P');
        // The panel is back, and the next key is the one typed after.
        EXPECT_EQ(cells(3, 59, 1), "\xDA");
        EXPECT_EQ(rt::read_key(), 'N') << c.typed;
        EXPECT_EQ(keys->keys_left(), 0u);
        EXPECT_EQ(help_row(0), padded("Select colors of the windows and menus.", 78));
    }
}

}  // namespace
}  // namespace cp::test
