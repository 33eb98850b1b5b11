// SHOP.ORD taken away behind the running program, in a real terminal: a
// stray rm of the file or of its folder costs nothing, the order is made
// again at the next store or at Quit; a file that another program put in
// its place is never written into; a journal that a kill left goes.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/catalog_session.h"

namespace zuvo_test {
namespace {

namespace fs = std::filesystem;


class CatalogOrderRemoved : public CatalogSession {
protected:
    void SetUp() override {
        CatalogSession::SetUp();
        build_catalog();  // Books: Atlas 30; Toys: Kite 10, Yo-yo 2.50
    }
    // Toys open, two Kites ordered: $20.00.
    void order_kites() {
        step({"s"}, "Books");
        t().keys({"Down"});
        step({"Enter"}, kTotalsLabel);
        t().type("2");
        step({"Enter"}, "$20.00");
    }
    // Three Yo-yos on the next row: the category's subtotal then.
    void order_yoyos(const std::string& subtotal) {
        t().keys({"Down"});
        t().type("3");
        step({"Enter"}, subtotal);
    }
    // Three Yo-yos that cannot be stored: once the dialog is closed, the row
    // is back at what was stored for it (nothing) and the program keeps its
    // own order.
    void yoyos_refused() {
        t().keys({"Down"});
        t().type("3");
        step({"Enter"}, "Nothing was stored.");
        EXPECT_NE(t().screen_text().find("SHOP.ORD was replaced by"), std::string::npos) << t().screen_text();
        escape("Nothing was stored.");
        EXPECT_EQ(cell(2, 1, 4), "    ") << t().screen_text();
        EXPECT_EQ(cell(18, 64, 15), "         $20.00") << t().screen_text();
    }
    // From the Invoice box, Output > File: the invoice lists the two Kites
    // the program holds, not the other order's Atlas.
    void expect_invoice_of_kites() {
        fs::remove(out() / "INVOICE.TXT");
        step({"o"}, "Printer");
        t().keys({"f"});
        if (!wait_for_file(out() / "INVOICE.TXT")) fail_step("no invoice\n" + t().screen_text());
        const std::string invoice = out_file("INVOICE.TXT");
        EXPECT_NE(invoice.find("   2 Kite"), std::string::npos) << invoice;
        EXPECT_EQ(invoice.find("Atlas"), std::string::npos) << invoice;
    }
    // A new start shows the order of $27.50 whole.
    void expect_whole_order() {
        start_past_credits();
        ASSERT_TRUE(t().wait_for("$27.50")) << t().screen_text();
        quit_catalog();
    }
    std::string cell(int row, int col, int n) { return columns(line(row), col, n); }
    // The order of another folder with the same catalog: one Atlas.
    fs::path order_of_another_folder() {
        const fs::path other = dir.path() / "OTHER";
        fs::create_directory(other);
        for (const char* file : {"SHOP.DAT", "SHOP.EXE"}) fs::copy_file(out() / file, other / file);
        start_program("./SHOP.EXE", other);
        if (!t().wait_for(kCatalogCredits)) fail_step(t().screen_text());
        t().keys({"F5"});
        step({"s"}, "Books");
        step({"Enter"}, kTotalsLabel);
        t().type("1");
        t().keys({"Enter"});
        if (!wait_subtotal("$30.00")) fail_step(t().screen_text());
        close_category();
        quit_catalog();
        return other / "SHOP.ORD";
    }
    // cp, which writes into the file that the name names.
    void copy_onto_order(const fs::path& from) {
        const std::string cp = "cp " + shell_quote(from.string()) + " " + shell_quote((out() / "SHOP.ORD").string());
        if (std::system(cp.c_str()) != 0) fail_step("cp failed");
    }
};

TEST_F(CatalogOrderRemoved, ARemovedOrderFileIsMadeAgainFromTheOrderShown) {
    start_past_credits();
    order_kites();
    fs::remove(out() / "SHOP.ORD");
    order_yoyos("$27.50");  // no dialog: the file is there again, with both rows
    EXPECT_EQ(t().screen_text().find("Error"), std::string::npos) << t().screen_text();
    EXPECT_TRUE(fs::exists(out() / "SHOP.ORD"));
    close_category();
    // Removed again, and Quit before any store: Quit makes it.
    fs::remove(out() / "SHOP.ORD");
    quit_catalog();
    EXPECT_EQ(errors(), "");
    expect_whole_order();
}

TEST_F(CatalogOrderRemoved, ARemovedFolderIsMadeAgainWithTheOrder) {
    const std::string data = out_file("SHOP.DAT");
    const std::string program = out_file("SHOP.EXE");
    start_past_credits();
    order_kites();
    fs::remove_all(out());
    order_yoyos("$27.50");
    EXPECT_EQ(t().screen_text().find("Error"), std::string::npos) << t().screen_text();
    EXPECT_TRUE(fs::exists(out() / "SHOP.ORD"));
    close_category();
    quit_catalog();
    EXPECT_EQ(errors(), "");
    // The catalog copied back beside the order.
    write_file(out() / "SHOP.DAT", data);
    write_file(out() / "SHOP.EXE", program);
    fs::permissions(out() / "SHOP.EXE", fs::perms::owner_exec, fs::perm_options::add);
    expect_whole_order();
}

TEST_F(CatalogOrderRemoved, AFileOfAnotherProgramInItsPlaceIsNotWrittenInto) {
    start_past_credits();
    order_kites();
    fs::remove(out() / "SHOP.ORD");
    // A second program in the folder makes its own SHOP.ORD and holds it.
    TmuxSession second("./SHOP.EXE 2>/dev/null", out().string());
    ASSERT_TRUE(second.wait_for(kCatalogCredits)) << second.screen_text();
    const std::string theirs = out_file("SHOP.ORD");

    yoyos_refused();
    EXPECT_TRUE(out_file("SHOP.ORD") == theirs);  // as it was
    close_category();
    quit_catalog();
    EXPECT_EQ(errors(), "SHOP.ORD was replaced by another program's file; the order was not stored.\n");
    EXPECT_TRUE(out_file("SHOP.ORD") == theirs);

    second.keys({"F5"});
    ASSERT_TRUE(second.wait_for("Colors")) << second.screen_text();
    second.keys({"q"});
    second.keys({"Enter"});
    EXPECT_EQ(second.wait_exit(), 0) << second.screen_text();
}

// Another folder's order, or junk, copied onto SHOP.ORD while the program
// runs: cp writes into the very file the program holds, under the same
// name. The next store writes nothing into it and says so; once the dialog
// is closed the row is back at the quantity last stored and every key
// works, View and Output show the order the program holds, and Quit, or a
// signal, says that it was not stored.
TEST_F(CatalogOrderRemoved, ContentCopiedOntoTheOrderFileIsNotWrittenInto) {
    const fs::path other = order_of_another_folder();
    write_file(dir.path() / "junk", std::string(8192, 'x'));

    struct Case {
        const char* what;
        fs::path copied;
        bool hang_up;  // the terminal closed in place of Quit
    };
    const Case cases[] = {{"another order", other, false}, {"junk", dir.path() / "junk", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* file : {"SHOP.ORD", "SHOP.CFG"}) fs::remove(out() / file);
        start_past_credits();
        order_kites();
        copy_onto_order(c.copied);
        const std::string copied = out_file("SHOP.ORD");
        yoyos_refused();
        // Every key works again: Up, Down, and Esc leaves the list.
        step({"Up"}, "│2    Kite");
        EXPECT_EQ(t().cursor(), std::make_pair(2, 1));
        t().keys({"Down"});
        t().type("3");
        step({"Up"}, "Nothing was stored.");
        escape("Nothing was stored.");
        EXPECT_EQ(cell(2, 1, 4), "    ") << t().screen_text();
        close_category();
        ASSERT_TRUE(t().wait_gone(kTotalsLabel)) << t().screen_text();

        prepare_invoice({"Ann Lee", "", "", "1 Oak Rd", "Fresno", "ca", "93650", "555-1234"}, "4111");
        step({"v"}, "Ann Lee");
        const std::string shown = t().screen_text();
        EXPECT_EQ(shown.find("Atlas"), std::string::npos) << shown;
        EXPECT_NE(shown.find("$20.00"), std::string::npos) << shown;
        escape("Ann Lee");
        expect_invoice_of_kites();
        if (c.hang_up) {
            t().signal(SIGHUP);
            EXPECT_EQ(t().wait_exit(), 128 + SIGHUP);
            EXPECT_EQ(errors(),
                      "SHOP ended by SIGHUP; SHOP.ORD was replaced by another program's file; the order was not "
                      "stored.\n");
        } else {
            quit_catalog();
            EXPECT_EQ(errors(), "SHOP.ORD was replaced by another program's file; the order was not stored.\n");
        }
        EXPECT_TRUE(out_file("SHOP.ORD") == copied);
    }
}

// Read before any store, a copied order is not taken for the program's:
// Output and the category show the order it holds.
TEST_F(CatalogOrderRemoved, ContentCopiedOntoTheOrderFileIsNotReadAsTheOrder) {
    const fs::path other = order_of_another_folder();
    fs::remove(out() / "SHOP.CFG");
    start_past_credits();
    order_kites();
    close_category();
    copy_onto_order(other);
    const std::string copied = out_file("SHOP.ORD");
    prepare_invoice({"Ann Lee", "", "", "1 Oak Rd", "Fresno", "ca", "93650", "555-1234"}, "4111");
    expect_invoice_of_kites();
    for (int i = 0; i < 4; ++i) t().keys({"Escape"});
    step({"s"}, "Books");
    t().keys({"Down"});
    step({"Enter"}, kTotalsLabel);
    EXPECT_EQ(cell(1, 1, 4), "2   ") << t().screen_text();
    EXPECT_EQ(cell(18, 64, 15), "         $20.00") << t().screen_text();
    close_category();
    quit_catalog();
    EXPECT_EQ(errors(), "SHOP.ORD was replaced by another program's file; the order was not stored.\n");
    EXPECT_TRUE(out_file("SHOP.ORD") == copied);
}

// A kill in the last step of a commit can leave a journal whose header was
// never written, which SQLite does not play back: the next run removes it.
TEST_F(CatalogOrderRemoved, AJournalThatAKillLeftDoesNotStay) {
    start_past_credits();
    order_kites();
    order_yoyos("$27.50");
    close_category();
    quit_catalog();
    const std::string order = out_file("SHOP.ORD");
    write_file(out() / "SHOP.ORD-journal", std::string(8720, '\0'));
    start_past_credits();
    ASSERT_TRUE(t().wait_for("$27.50")) << t().screen_text();
    quit_catalog();
    EXPECT_FALSE(fs::exists(out() / "SHOP.ORD-journal"));
    EXPECT_TRUE(out_file("SHOP.ORD") == order);
}

}  // namespace
}  // namespace zuvo_test
