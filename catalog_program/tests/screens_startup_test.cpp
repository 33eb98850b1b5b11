// The screens on the program's own start-up, with the catalog the kit's
// builder wrote.
#include "catalog_program/screens/credits.h"
#include "catalog_program/tests/shell_fixture.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace cp::test {
namespace {

class ScreensOnStartup : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        build_catalog();
        ASSERT_EQ(catalog_main(), std::nullopt);
        keys->type_bytes("\x1b[15~");  // F5
        ASSERT_TRUE(show_credits_banner());
    }
    void press(int code) { route_event(*top_object(), code); }
};

// The help line is written between the menu's steps; closing a box still
// gives the keys to the box beneath it.
TEST_F(ScreensOnStartup, HelpLineWritesLeaveTheBoxesCurrent) {
    EXPECT_EQ(tk::test::cells(21, 1, 39), "Select colors of the windows and menus.");
    EXPECT_EQ(tk::test::error_of([&] {
                  for (int code : {int('i'), int('p'), rt::key::Esc, int('o'), rt::key::Down, rt::key::Esc, int('v')})
                      press(code);
              }),
              0);
    // View: the invoice in the display, and back.
    EXPECT_EQ(top_object(), ObjectKind::display);
    press(rt::key::Esc);
    EXPECT_EQ(tk::open_path("Invoice").front().name, "Invoice");
    EXPECT_EQ(tk::test::cells(21, 1, 37), "View the invoice to check for errors.");
}

}  // namespace
}  // namespace cp::test
