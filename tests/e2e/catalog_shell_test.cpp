// The catalog program as a customer runs it: started as SHOP.EXE beside the
// SHOP.DAT the kit's builder wrote, its menus, a colour change, Quit with its
// settings file, a second start, and a start that fails.
#include "tests/e2e/catalog_session.h"

namespace zuvo_test {
namespace {

class CatalogShell : public CatalogSession {
protected:
    void SetUp() override {
        CatalogSession::SetUp();
        build_catalog();
    }
};

TEST_F(CatalogShell, StartsChangesAColourAndQuitsWithItsSettings) {
    start_catalog();
    t().keys({"F5"});
    ASSERT_TRUE(t().wait_gone(kCatalogCredits)) << t().screen_text();
    ASSERT_TRUE(t().wait_for("The Kite Shop")) << t().screen_text();
    const std::string bar = line(1);
    for (const char* item : {"Colors", "News", "Select", "Invoice", "Quit"})
        EXPECT_NE(bar.find(item), std::string::npos) << bar;

    // Colors > Menu > Menu bar: one step up in the chooser, accepted.
    step({"Enter"}, "Window");
    step({"m"}, "Highlight");
    step({"m"}, "accept");
    t().keys({"Down"});
    t().keys({"Enter"});
    ASSERT_TRUE(t().wait_gone("accept")) << t().screen_text();
    quit_catalog();
    EXPECT_EQ(out_file("SHOP.CFG").substr(0, 57), "start_window_colors(7,7)\r\nstart_menu_colors(7,7,15,113)\r\n");
    EXPECT_EQ(errors(), "");

    // The next start takes the colours back and writes them again.
    start_past_credits();
    quit_catalog();
    EXPECT_NE(out_file("SHOP.CFG").find("start_menu_colors(7,7,15,113)\r\n"), std::string::npos);
}

TEST_F(CatalogShell, MenusOpenAndMoveOnUnderInvoice) {
    start_past_credits();
    step({"i"}, "Prepare");
    step({"p"}, "Customer data");
    escape("Customer data");
    step({"o"}, "Modem");
    escape("Modem");
    step({"p"}, "Customer data");
    // A shipping method moves the menu on to Payment.
    step({"s"}, "AIR");
    t().keys({"Enter"});
    ASSERT_TRUE(t().wait_for("VISA")) << t().screen_text();
    escape("VISA");
    quit_catalog();
}

// Without an alternate screen (the Linux console, a VT100) Quit clears what
// the program drew; a start that fails leaves its message readable.
TEST_F(CatalogShell, QuitLeavesAClearTerminalWithoutAnAlternateScreen) {
    for (const char* term : {"linux", "vt100"}) {
        SCOPED_TRACE(term);
        start_program(std::string("TERM=") + term + " ./SHOP.EXE");
        ASSERT_TRUE(t().wait_for(kCatalogCredits)) << t().screen_text();
        t().keys({"F5"});
        ASSERT_TRUE(t().wait_for("The Kite Shop")) << t().screen_text();
        quit_catalog();
        EXPECT_EQ(t().text_lines(), std::vector<std::string>{}) << t().screen_text();
    }
    std::filesystem::remove(out() / "SHOP.DAT");
    // tmux may drop what a program writes in the pane's first moments.
    session = std::make_unique<TmuxSession>("sleep 0.3; TERM=linux ./SHOP.EXE", out().string());
    EXPECT_EQ(t().wait_exit(), 1);
    EXPECT_EQ(t().text_lines(), (std::vector<std::string>{
                                    "SHOP could not start: SHOP.DAT could not be opened: Error no : 7002 (file not fo",
                                    "und)."}))
        << t().screen_text();
}

TEST_F(CatalogShell, ANameIsFoundCaseBlindFromAnyDirectory) {
    std::filesystem::rename(out() / "SHOP.EXE", out() / "shop.exe");
    std::filesystem::rename(out() / "SHOP.DAT", out() / "Shop.dat");
    start_program("OUT/shop.exe", dir.path());
    ASSERT_TRUE(t().wait_for(kCatalogCredits)) << t().screen_text();
    t().keys({"F5"});
    ASSERT_TRUE(t().wait_for("The Kite Shop")) << t().screen_text();
    quit_catalog();
    EXPECT_TRUE(std::filesystem::exists(out() / "SHOP.CFG"));
    EXPECT_TRUE(std::filesystem::exists(out() / "SHOP.ORD"));
}

TEST_F(CatalogShell, AStartWithoutItsDataFileFailsWithTheTerminalRestored) {
    std::filesystem::remove(out() / "SHOP.DAT");
    start_program();
    auto code = t().wait_exit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);
    EXPECT_EQ(errors(), "SHOP could not start: SHOP.DAT could not be opened: Error no : 7002 (file not found).\n");
    EXPECT_EQ(t().screen_text().find("Colors"), std::string::npos) << t().screen_text();
    EXPECT_FALSE(std::filesystem::exists(out() / "SHOP.ORD"));
    EXPECT_FALSE(std::filesystem::exists(out() / "SHOP.CFG"));
}

// The line on stderr is the terminal's text: a catalog named with a letter
// beyond ASCII reads as it is named, not as its CP437 byte.
TEST_F(CatalogShell, AStartFailureNamesAnAccentedCatalogInTheTerminalsCharacters) {
    std::filesystem::remove(out() / "SHOP.DAT");
    std::filesystem::rename(out() / "SHOP.EXE", out() / "CAF\u00c9.EXE");
    start_program("./CAF\u00c9.EXE");
    EXPECT_EQ(t().wait_exit(), 1);
    EXPECT_EQ(errors(),
              "CAF\u00c9 could not start: CAF\u00c9.DAT could not be opened: Error no : 7002 (file not found).\n");
}

TEST_F(CatalogShell, AnOrderFileThatCannotBeReadIsKept) {
    write_file(out() / "SHOP.ORD", "not an order file");
    start_program();
    auto code = t().wait_exit();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);
    EXPECT_NE(errors().find("SHOP.ORD could not be opened"), std::string::npos) << errors();
    EXPECT_EQ(out_file("SHOP.ORD"), "not an order file");
}

}  // namespace
}  // namespace zuvo_test
