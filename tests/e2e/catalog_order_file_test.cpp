// The order file in a real terminal: the same order gives the same invoice
// however it was typed and after a restart, and while another program
// holds a lock on SHOP.ORD every step that needs the file waits a moment,
// says that the order is in use, and the program goes on.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/catalog_session.h"
#include "tests/support/db_lock.h"

namespace zuvo_test {
namespace {

const std::string kInUse = "The order is in use by";

class CatalogOrderFile : public CatalogSession {
protected:
    void SetUp() override {
        CatalogSession::SetUp();
        CatalogContents contents;
        contents.categories = {{"Books", {{"Pear", 10.30}, {"Fig", 1.25}}}, {"Toys", {{"Kite", 10.0}}}};
        contents.tax = "SALES: 5% ON PRODUCT IN NY\n";
        contents.shipping = "UPS: $4.50 TO NY;\n";
        build_catalog(contents);
    }
    std::unique_ptr<HeldLock> lock(HeldLock::Kind kind = HeldLock::Kind::exclusive) {
        auto held = std::make_unique<HeldLock>(out() / "SHOP.ORD", kind);
        if (!held->held()) fail_step("no lock on SHOP.ORD");
        return held;
    }
    // Select > Books, the item screen.
    void open_books() {
        step({"s"}, "Books");
        step({"Enter"}, kTotalsLabel);
    }
    std::string cell(int row, int col, int n) { return columns(line(row), col, n); }
    // How many processes have the file open.
    static int processes_with_open(const std::filesystem::path& file) {
        const auto target = std::filesystem::canonical(file);
        int count = 0;
        std::error_code ec;
        for (const auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string pid = proc.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code fd_ec;
            for (const auto& fd : std::filesystem::directory_iterator(proc.path() / "fd", fd_ec)) {
                std::error_code link_ec;
                if (std::filesystem::read_symlink(fd.path(), link_ec) == target) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }
    // The card number of this run, then Invoice > Output > File.
    std::string write_invoice() {
        step({"i", "p", "p"}, "VISA");
        step({"Enter"}, "Card or check number");
        t().type("4111");
        t().keys({"Enter"});
        if (!t().wait_gone("Card or check number")) fail_step(t().screen_text());
        std::filesystem::remove(out() / "INVOICE.TXT");
        step({"o"}, "Printer");
        t().keys({"f"});
        if (!wait_for_file(out() / "INVOICE.TXT")) fail_step("no invoice\n" + t().screen_text());
        return out_file("INVOICE.TXT");
    }
};

TEST_F(CatalogOrderFile, TheSameInvoiceAfterARestart) {
    start_past_credits();
    open_books();
    // 5 on $10.30, then 1 in its place: 5% of $10.30 lies just above half a
    // cent, and both invoices say $0.52.
    t().type("5");
    t().keys({"Enter"});
    ASSERT_TRUE(wait_subtotal("$51.50")) << t().screen_text();
    step({"BSpace"}, "     Pear");
    t().type("1");
    t().keys({"Enter"});
    ASSERT_TRUE(wait_subtotal("$10.30")) << t().screen_text();
    escape(kTotalsLabel);
    t().keys({"Escape"});
    step({"i", "p", "c"}, "Press <cr> to cycle through fields.");
    for (const std::string field : {"Ann Lee", "", "", "1 Oak Rd", "Albany", "ny", "12207", "555-1234"}) {
        if (!field.empty()) t().type(field);
        t().keys({"Enter"});
    }
    close_boxes(4);
    const std::string first = write_invoice();
    EXPECT_NE(first.find("\tSALES 5.00% of subtotal" + std::string(25, ' ') + " " + std::string(10, ' ') + "$0.52\r\n"),
              std::string::npos)
        << first;
    quit_catalog();

    start_past_credits();
    EXPECT_EQ(write_invoice(), first);
    quit_catalog();
}

TEST_F(CatalogOrderFile, ABusyOrderFileIsReportedAndTheProgramGoesOn) {
    start_past_credits();
    open_books();
    t().type("2");
    step({"Enter"}, "$20.60");
    {
        auto held = lock();
        t().keys({"BSpace"});
        t().type("3");
        step({"Down"}, kInUse);
        escape(kInUse);
        // Nothing was stored: the highlight and the typed 3 stay on Pear,
        // its amount and the category subtotal are what the file holds.
        EXPECT_EQ(cell(1, 1, 4), "3   ") << t().screen_text();
        EXPECT_EQ(cell(1, 64, 15), "         $20.60") << t().screen_text();
        EXPECT_EQ(cell(18, 64, 15), "         $20.60") << t().screen_text();
        EXPECT_EQ(t().cursor(), std::make_pair(2, 1));
    }
    // Leaving the row again once the lock is gone stores it.
    step({"Down"}, "$30.90");
    EXPECT_EQ(cell(1, 1, 4), "   3") << t().screen_text();
    EXPECT_EQ(cell(1, 64, 15), "         $30.90") << t().screen_text();
    escape(kTotalsLabel);
    ASSERT_TRUE(t().wait_for("$30.90")) << t().screen_text();  // the side panel

    {
        // Opening the category while the file is locked opens nothing.
        auto held = lock();
        step({"Enter"}, kInUse);
        EXPECT_EQ(t().screen_text().find(kTotalsLabel), std::string::npos) << t().screen_text();
        escape(kInUse);
    }
    step({"Enter"}, kTotalsLabel);
    EXPECT_EQ(cell(1, 1, 4), "3   ") << t().screen_text();  // the field on Pear, as stored
    {
        // F2 while a backup reads the file: refused, the order stays.
        auto held = lock(HeldLock::Kind::shared);
        step({"F2"}, kInUse);
        escape(kInUse);
        EXPECT_EQ(cell(1, 64, 15), "         $30.90") << t().screen_text();
    }
    escape(kTotalsLabel);
    quit_catalog();
    EXPECT_EQ(errors(), "");

    start_past_credits();
    ASSERT_TRUE(t().wait_for("$30.90")) << t().screen_text();
    quit_catalog();
}

TEST_F(CatalogOrderFile, AStartWaitsForABriefLockAndRefusesALongOne) {
    start_past_credits();
    open_books();
    t().type("3");
    step({"Enter"}, "$30.90");
    escape(kTotalsLabel);
    quit_catalog();
    const std::string order = out_file("SHOP.ORD");
    {
        auto held = lock();
        start_program();
        auto code = t().wait_exit();
        ASSERT_TRUE(code) << t().screen_text();
        EXPECT_EQ(*code, 1);
        EXPECT_EQ(errors(), "SHOP could not start: SHOP.ORD is in use by another program; try again.\n");
        EXPECT_EQ(t().screen_text().find("Colors"), std::string::npos) << t().screen_text();
        EXPECT_TRUE(out_file("SHOP.ORD") == order);
    }
    {
        auto held = lock();
        start_program();
        // The start has the file open beside the lock's program, waiting.
        for (int i = 0; i < 500 && processes_with_open(out() / "SHOP.ORD") < 2; ++i) usleep(10000);
        ASSERT_EQ(processes_with_open(out() / "SHOP.ORD"), 2);
        EXPECT_EQ(t().screen_text().find(kCatalogCredits), std::string::npos) << t().screen_text();
    }
    ASSERT_TRUE(t().wait_for(kCatalogCredits)) << t().screen_text() << errors();
    t().keys({"F5"});
    ASSERT_TRUE(t().wait_for("$30.90")) << t().screen_text();
    quit_catalog();
}

}  // namespace
}  // namespace zuvo_test
