// The catalog program's start-up, settings, menu actions and Quit on the
// headless screen, with the catalog the kit's builder wrote.
#include <sys/stat.h>

#include <algorithm>

#include "catalog_program/menu_actions.h"
#include "catalog_program/screens/error_messages.h"
#include "catalog_program/tests/shell_fixture.h"
#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/keys.h"
#include "runtime/output.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "tests/support/db_lock.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/windows/wait_window.h"
#include "toolkit/menus/window_layer.h"

namespace cp::test {
namespace {

using rt::settings::Entry;

// Fixture for tests that run the real start-up and Quit against files in program_dir. SetUp only
// writes the catalog and leaves the start to each test, so a test can plant a settings file or a
// damaged order file first.
class Startup : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        build_catalog();
        start_dir = dir.str();
    }
    // The start-up from the directory the test began in.
    std::optional<std::string> start() {
        // A start leaves the process in the program directory, so a second start in the same test
        // has to go back first; otherwise start_path() would no longer be the directory that Quit
        // is expected to return to.
        rt::set_current_directory(start_dir);
        return catalog_main();
    }
    void write(const std::string& name, const std::string& bytes) { zuvo_test::write_file(program_dir / name, bytes); }
    std::string read(const std::string& name) { return zuvo_test::read_file(program_dir / name); }
    // Quit, which ends the program: gives its exit code.
    int quit() {
        // quit_program() ends by throwing rt::ProgramExit, which is caught here so that the test
        // process lives on and can look at what Quit left behind.
        try {
            quit_program();
        } catch (const rt::ProgramExit& e) {
            return e.code;
        }
        // Reached only if quit_program() returned without ending the program; -1 then fails the
        // callers' check for exit code 0.
        return -1;
    }
    std::string start_dir;
};

TEST_F(Startup, AFirstStartMakesAnEmptyOrderAndTheMenuTree) {
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(rt::current_directory(), program_dir.string());
    EXPECT_EQ(start_path(), start_dir);
    EXPECT_TRUE(std::filesystem::exists(program_dir / "SHOP.ORD"));
    EXPECT_EQ(ordered_categories(), std::vector<std::string>{});
    EXPECT_TRUE(subtotals.empty());
    EXPECT_EQ(objects_on_screen(), std::vector<ObjectKind>{ObjectKind::pulldn});
    EXPECT_TRUE(settings_store().empty());
    // The fourth number of start_menu_colors is the bar's colour. With no SHOP.CFG it is 112, the
    // same value Quit writes for unchanged colours.
    EXPECT_EQ(tk::get_menus_colors()->bar, 112);
    EXPECT_EQ(tk::get_screen_colors()->screen, 7);
    EXPECT_EQ(tk::list_box_text("Select"), "Books\nGames\nToys\n");
    EXPECT_EQ(tk::list_box_text("Shipping"), "UPS\nAIR\n");
    EXPECT_EQ(tk::list_box_text("Payment"), "VISA\nCheck\n");
    const std::string bar = rt::screen_row(1);
    EXPECT_EQ(bar.find("Colors"), 2u) << bar;
    EXPECT_NE(bar.find("Invoice"), std::string::npos) << bar;
}

// Repeated lines are settled differently by kind: of two start_menu_colors lines the first counts
// (highlight 3 and bar 4, not 7 and 8), while of two lines for one customer field the last counts
// (Bea, not Ann).
TEST_F(Startup, SavedColoursAndCustomerDataComeBack) {
    write("SHOP.CFG",
          "start_window_colors(23,30)\r\nstart_menu_colors(1,2,3,4)\r\nstart_menu_colors(5,6,7,8)\r\n"
          "start_cust_data(\"s_cust_name\",\"Ann\")\r\nstart_cust_data(\"s_cust_name\",\"Bea \\\"B\\\"\")\r\n"
          "start_cust_data(\"s_cust_city\",\"Rome\")\r\n");
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_EQ(tk::get_screen_colors()->screen, 23);
    EXPECT_EQ(tk::get_screen_colors()->frame, 30);
    EXPECT_EQ(tk::get_screen_colors()->highlight, 3);  // the menus' highlight
    EXPECT_EQ(tk::get_menus_colors()->bar, 4);
    EXPECT_EQ(customer_field(kCustName), "Bea \"B\"");
    EXPECT_EQ(customer_field(kCustCity), "Rome");
    // The start uses up the loaded entries; none may stay in the store once they are applied.
    EXPECT_TRUE(settings_store().empty());
}

// Two kinds of bad line are told apart. A known name with an unacceptable argument loses just that
// line, while an unknown name or a blank line also loses everything after it.
TEST_F(Startup, TheLoaderKeepsOnlyWhatTheProgramWrites) {
    struct Case {
        const char* text;
        std::vector<std::string> names;  // of the entries kept
    };
    // For example, 256 is out of range, so the first line of the second case goes but its menu
    // colours stay; after bogus(1) the menu colours go too, although they are valid. Plain LF line
    // ends and spaces around the numbers are accepted, and a missing argument is not.
    const std::vector<Case> cases = {
        {"start_window_colors(7,7)\r\nstart_menu_colors(7,7,15,112)\r\n", {"start_window_colors", "start_menu_colors"}},
        {"start_window_colors(7,256)\r\nstart_menu_colors(7,7,15,112)\r\n", {"start_menu_colors"}},
        {"start_window_colors(-1,7)\nstart_window_colors(1,2)\n", {"start_window_colors"}},
        {"start_cust_data(\"s_card\",\"4111\")\r\nstart_cust_data(\"s_cust_zip\",\"1\")\r\n", {"start_cust_data"}},
        {"start_window_colors(7,7)\r\nbogus(1)\r\nstart_menu_colors(7,7,15,112)\r\n", {"start_window_colors"}},
        {"start_window_colors(7,7)\r\n\r\nstart_menu_colors(7,7,15,112)\r\n", {"start_window_colors"}},
        {"start_window_colors ( 7 , 7 )\n", {"start_window_colors"}},
        {"start_window_colors(7)\n", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const Entry& e : accepted_settings(c.text)) names.push_back(e.name);
        EXPECT_EQ(names, c.names) << c.text;
    }
}

TEST_F(Startup, TheSettingsFileIsWrittenWholeWithCrLfLinesForTheOwnerOnly) {
    ASSERT_EQ(start(), std::nullopt);
    // A quote and a backslash in one value, so that both escapes are needed: each gets a backslash
    // in front when written.
    set_customer_field(kCustName, "Ann \"A\" \\ B");
    set_customer_field(kCustState, "CA");
    ASSERT_EQ(quit(), 0);
    std::string expected = "start_window_colors(7,7)\r\nstart_menu_colors(7,7,15,112)\r\n";
    // customer_field_pair(n) gives nothing past the last field, which ends the loop. The expected
    // text therefore follows the program's own field order and includes fields that were never
    // set.
    for (std::size_t n = 0; auto pair = customer_field_pair(n); ++n)
        expected += "start_cust_data(\"" + pair->first + "\",\"" +
                    (pair->first == kCustName ? std::string("Ann \\\"A\\\" \\\\ B") : pair->second) + "\")\r\n";
    // Expected text and file come from the same field list, so a state field absent from both
    // would go unnoticed without this check.
    EXPECT_NE(expected.find("\"s_cust_state\",\"CA\""), std::string::npos);
    EXPECT_EQ(read("SHOP.CFG"), expected);
    struct stat st {};
    ASSERT_EQ(stat((program_dir / "SHOP.CFG").c_str(), &st), 0);
    // The mask leaves out the file type bits of st_mode; 0600 is read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Quit gave back the directory and closed both files.
    EXPECT_EQ(rt::current_directory(), start_dir);
    EXPECT_FALSE(catalog_open());
    EXPECT_FALSE(order_file_open());
    EXPECT_TRUE(rt::cursor_shown());
}

TEST_F(Startup, AQuitThatCannotWriteTheSettingsStillClosesEverything) {
    ASSERT_EQ(start(), std::nullopt);
    // A directory that has the settings file's name makes the write fail whatever the user's
    // rights are.
    std::filesystem::create_directory(program_dir / "SHOP.CFG");
    // Drains earlier messages, so that the count below is of this Quit's alone.
    rt::take_exit_messages();
    ASSERT_EQ(quit(), 0);
    auto messages = rt::take_exit_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "SHOP.CFG not saved: Error no : 7005 (access denied).");
    EXPECT_FALSE(catalog_open());
    EXPECT_FALSE(order_file_open());
    EXPECT_EQ(rt::current_directory(), start_dir);

    // A second Quit writes every line once.
    std::filesystem::remove(program_dir / "SHOP.CFG");
    // The first Quit went back to start_dir; the second has to run in program_dir, where SHOP.CFG
    // is read back.
    rt::set_current_directory(program_dir.string());
    ASSERT_EQ(quit(), 0);
    const std::string cfg = read("SHOP.CFG");
    // Lines left over from the failed Quit would be written again, and rfind would then land on a
    // later copy than find.
    EXPECT_EQ(cfg.find("start_window_colors"), cfg.rfind("start_window_colors"));
}

// Books comes to 10.5: two Plum at 4.00 are 8.00, and one Pear counts at today's 2.50 instead of
// the stored 1.00. Toys stays at 10.0 because the entry for item 5 is dropped from the file, not
// merely left out of the sum.
TEST_F(Startup, AnOrderFromAnEarlierRunRebuildsTheSubtotals) {
    ASSERT_EQ(start(), std::nullopt);
    ASSERT_TRUE(store_item("Books", 2, order_record({2, 2, 8.0})));
    ASSERT_TRUE(store_item("Books", 0, order_record({0, 1, 1.0})));  // Pear is 2.50 now
    ASSERT_TRUE(store_item("Toys", 0, order_record({0, 1, 10.0})));
    ASSERT_TRUE(store_item("Toys", 5, order_record({5, 1, 10.0})));  // no such item
    ASSERT_EQ(quit(), 0);
    // Stands in for a new process. The hooks go in again after the reset, and the subtotals are
    // emptied so that what is compared below can only come from the second start.
    reset_all();
    subtotals.clear();
    install_hooks();
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_EQ(subtotals, (std::map<std::string, double>{{"Books", 10.5}, {"Toys", 10.0}}));
    EXPECT_EQ(read_order_item("Toys", 5), std::nullopt);
    EXPECT_TRUE(reported().empty());
}

TEST_F(Startup, FailedStartsNameTheFileAndKeepAnOrderThatCannotBeRead) {
    // The length is given because the text holds a NUL: 15 characters, the NUL and 15 more make
    // 31. Without it the string would end after the 15th.
    const std::string damaged = std::string("SQLite format 3\0 but not really", 31);
    write("SHOP.ORD", damaged);
    auto failed = start();
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->find("SHOP.ORD could not be opened"), std::string::npos) << *failed;
    EXPECT_NE(failed->find("Error no : "), std::string::npos) << *failed;
    EXPECT_EQ(read("SHOP.ORD"), damaged);

    reset_all();
    install_hooks();
    // The damaged SHOP.ORD is still in place, so the message below also shows that a missing
    // catalog is reported ahead of a bad order file.
    std::filesystem::remove(program_dir / "SHOP.DAT");
    failed = start();
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, "SHOP could not start: SHOP.DAT could not be opened: Error no : 7002 (file not found).");
}

// An order record that no quantity entry can make (a quantity outside 1 to
// 9999, an item number below 0) is damage of the order file: the start is
// refused and the file keeps every byte. The extremes start.
TEST_F(Startup, AnImpossibleQuantityIsDamageOfTheOrderFile) {
    struct Case {
        int item;
        long qty;
        bool starts;
    };
    const Case cases[] = {{0, 536870914, false}, {0, 10000, false}, {0, 0, false}, {0, -3, false},
                          {-1, 1, false},        {0, 9999, true},   {0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " x " + std::to_string(c.qty));
        reset_all();
        install_hooks();
        // Each case begins without an order file, so the start below makes an empty one and no
        // record of the previous case is left.
        std::filesystem::remove(program_dir / "SHOP.ORD");
        ASSERT_EQ(start(), std::nullopt);
        // An amount of an older price, which the start's check sets anew
        // before it meets the damage.
        ASSERT_TRUE(store_item("Books", 1, order_record({1, 1, 9.0})));
        // The quantity is the record's second field. It is overwritten after the record is built,
        // which puts values in the file that no quantity entry would let through.
        rt::TaggedRecord record = order_record({c.item, 0, 2.5});
        std::get<rt::FieldInt>(record.fields[1]).value = c.qty;
        ASSERT_TRUE(store_item("Books", 0, record));
        // Closed before the bytes are read, so that the copy is of a file nobody is still writing.
        close_order_file();
        const std::string order = read("SHOP.ORD");
        reset_all();
        install_hooks();
        auto failed = start();
        if (c.starts) {
            EXPECT_EQ(failed, std::nullopt);
            // The bytes are not compared here: a start that succeeds does rewrite item 1, from 9.0
            // to today's 1.25.
            continue;
        }
        ASSERT_TRUE(failed);
        EXPECT_EQ(*failed, "SHOP could not start: SHOP.ORD could not be read: Error no : 1317 (the file is damaged).");
        // Shows that the new amount for item 1, set before the damage was met, did not stay in the
        // file. Comparing inside EXPECT_TRUE keeps a failure from printing the binary contents.
        EXPECT_TRUE(read("SHOP.ORD") == order);
    }
}

// The order's check reads the catalog too: when another program keeps
// SHOP.DAT locked there (after the catalog was opened), the start names
// SHOP.DAT, never the order file, which keeps every byte.
TEST_F(Startup, ACatalogLockedDuringTheOrderCheckIsNamed) {
    ASSERT_EQ(start(), std::nullopt);
    ASSERT_TRUE(store_item("Books", 0, order_record({0, 1, 2.5})));
    ASSERT_EQ(quit(), 0);
    const std::string order = read("SHOP.ORD");
    reset_all();
    install_hooks();
    std::optional<zuvo_test::HeldLock> lock;
    // The hook runs at the database's steps during the start. An open order file marks the moment
    // after the catalog was opened and before the check is through; the test of lock makes it lock
    // only once.
    rt::db::set_step_hook([&](std::string_view) {
        if (!lock && order_file_open()) lock.emplace(program_dir / "SHOP.DAT", zuvo_test::HeldLock::Kind::exclusive);
    });
    auto failed = start();
    // The hook refers to local variables of this test, so it must be gone before they are.
    rt::db::set_step_hook({});
    // Without a lock that was really taken, the message checked below would prove nothing about
    // locking.
    ASSERT_TRUE(lock && lock->held());
    lock.reset();
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, "SHOP could not start: SHOP.DAT could not be opened: " + error_text_with_reason(rt::kErrSharingViolation) + ".");
    close_order_file();
    EXPECT_TRUE(read("SHOP.ORD") == order);
}

// Each page of an order file of several pages zeroed in turn: a start that
// refuses the file says it is damaged and leaves every byte of it.
TEST_F(ShellTest, ARefusedOrderFileKeepsEveryByte) {
    CatalogContents contents;
    // Item i costs 1.0 + i, and 450 records across three categories are enough to spread the order
    // file over several pages.
    for (const char* category : {"Apples", "Books", "Cards"})
        for (int i = 0; i < 150; ++i) contents.categories[category].push_back({"Item " + std::to_string(i), 1.0 + i});
    build_catalog(contents);
    // Every start here follows a full reset, because the one before it may have been refused part
    // way or may have left the order file open.
    auto start = [&] {
        reset_all();
        install_hooks();
        rt::set_current_directory(dir.str());
        return catalog_main();
    };
    ASSERT_EQ(start(), std::nullopt);
    {
        rt::db::Transaction all(rt::db::Selector::quantity);  // one commit for all of them
        for (const auto& [category, items] : contents.categories)
            for (int i = 0; i < static_cast<int>(items.size()); ++i)
                ASSERT_TRUE(store_item(category, i, order_record({i, 1, items[static_cast<std::size_t>(i)].second})));
        // A transaction that goes out of scope without commit is rolled back, which would leave
        // the order empty.
        all.commit();
    }
    close_order_file();
    const std::string order = zuvo_test::read_file(program_dir / "SHOP.ORD");
    constexpr std::size_t kPage = 4096;
    // The loop below cuts the file at multiples of kPage; a remainder would mean that the file's
    // pages have another size.
    ASSERT_EQ(order.size() % kPage, 0u);
    ASSERT_GE(order.size() / kPage, 6u);
    int refused = 0;
    for (std::size_t page = 0; page < order.size() / kPage; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        // A fresh copy for each round, so that exactly one page is zeroed at a time. Index 2, for
        // instance, blanks bytes 8192 to 12287.
        std::string zeroed = order;
        std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(page * kPage), kPage, '\0');
        zuvo_test::write_file(program_dir / "SHOP.ORD", zeroed);
        // A start may also succeed with a zeroed page; the checks bind only the starts that
        // refuse.
        if (auto failed = start()) {
            ++refused;
            EXPECT_NE(failed->find("SHOP.ORD could not be"), std::string::npos) << *failed;
            EXPECT_NE(failed->find("damaged"), std::string::npos) << *failed;
            EXPECT_TRUE(zuvo_test::read_file(program_dir / "SHOP.ORD") == zeroed);
            // SQLite would play a leftover journal back into the file at the next opening and so
            // change the bytes after all.
            EXPECT_FALSE(std::filesystem::exists(program_dir / "SHOP.ORD-journal"));
        }
    }
    // Guards against a loop in which no start was refused and none of the checks inside ran.
    EXPECT_GT(refused, 0);
}

// Begins each test after a successful start, with the menu tree built and the order file open.
class MenuActions : public Startup {
protected:
    void SetUp() override {
        Startup::SetUp();
        ASSERT_EQ(start(), std::nullopt);
        // The environment belongs to the whole process, so the variable is cleared before and
        // after each test; a printer path set by one would otherwise reach the next.
        unsetenv("ZUVO_PRINTER");
    }
    void TearDown() override {
        unsetenv("ZUVO_PRINTER");
        Startup::TearDown();
    }
};

TEST_F(MenuActions, FileWritesTheInvoiceWithCrLfLines) {
    // The old file has 27 bytes and the new invoice 25, so a file that was overwritten but not cut
    // would show two bytes of the old text at its end.
    write("INVOICE.TXT", "an older, longer invoice\n\n\n");
    ASSERT_TRUE(menu_action("File"));
    EXPECT_EQ(read("INVOICE.TXT"), "Invoice\r\n\tline\r\n\fpage 2\r\n");
    EXPECT_FALSE(tk::wait_window_open());
    EXPECT_EQ(rt::current_output(), rt::OutputDevice::screen);
    EXPECT_TRUE(reported().empty());
}

TEST_F(MenuActions, FailedOutputsAreReportedWithTheScreenAsOutputAgain) {
    std::filesystem::create_directory(program_dir / "INVOICE.TXT");
    EXPECT_FALSE(menu_action("File"));
    // Reading the reported codes also clears them, which is why the printer's failure further down
    // is seen as the single code 10.
    auto codes = reported();
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_GT(codes[0], 7000);
    EXPECT_LT(codes[0], 7100);

    // The directory "no" does not exist, so the printer's file cannot be made.
    setenv("ZUVO_PRINTER", (dir.path() / "no" / "printer").c_str(), 1);
    EXPECT_FALSE(menu_action("Printer"));
    EXPECT_EQ(reported(), std::vector<int>{10});
    EXPECT_EQ(tk::dialog_kind_for(10), tk::kRetryAbortDialog);
    EXPECT_FALSE(tk::wait_window_open());
    EXPECT_EQ(rt::current_output(), rt::OutputDevice::screen);

    // Ready again: RETRY prints.
    zuvo_test::write_file(dir.path() / "lpt1.out", "");
    setenv("ZUVO_PRINTER", (dir.path() / "lpt1.out").c_str(), 1);
    EXPECT_TRUE(menu_action("Printer"));
    EXPECT_EQ(zuvo_test::read_file(dir.path() / "lpt1.out"), "Invoice\r\n\tline\r\n\fpage 2\r\n");

    // No invoice: nothing written, the wait window gone.
    invoice.reset();
    // Emptied again, so that the text of the print before cannot pass for output of this one.
    zuvo_test::write_file(dir.path() / "lpt1.out", "");
    EXPECT_FALSE(menu_action("Printer"));
    EXPECT_EQ(zuvo_test::read_file(dir.path() / "lpt1.out"), "");
    EXPECT_FALSE(tk::wait_window_open());
}

TEST_F(MenuActions, ListBoxesAndItemsWithoutAnAction) {
    EXPECT_FALSE(menu_action("Modem"));
    // Quit is no menu_action item: false means that nothing was done, and the program goes on.
    EXPECT_FALSE(menu_action("Quit"));
    EXPECT_FALSE(list_box_action("Colors", "Window"));
    EXPECT_TRUE(list_box_action("Shipping", "UPS"));
    // Choosing a shipping method acts on the menus through queued keys, Esc and then P, which this
    // test takes from the queue instead of having them handled.
    EXPECT_EQ(take_queued_keys(), (std::vector<int>{0x1B, 'P'}));
    EXPECT_TRUE(menu_action("News"));
    EXPECT_EQ(top_object(), ObjectKind::display);
}

TEST_F(MenuActions, KeysAfterABoxClosedGoToTheBoxBeneath) {
    // Invoice, Prepare, Esc, then Output: the help line written in between
    // must not take the highlight.
    for (int code : {int{'i'}, int{'p'}, 0x1B, int{'o'}}) {
        // One key for each pass, so that every key meets the box that the key before it opened or
        // closed.
        keys->type_code(code);
        event_pass();
    }
    EXPECT_EQ(tk::open_path("Invoice").front().name, "Output");
    EXPECT_EQ(tk::menu_current_item(tk::NodeKind::short_menu, "Invoice"), "Output");
    // Back on the bar, a move lights the next bar item.
    for (int code : {0x1B, 0x1B, rt::key::Right}) {
        keys->type_code(code);
        event_pass();
    }
    EXPECT_EQ(tk::highlighted_menu_item(), "Quit");
}

TEST_F(MenuActions, AQueuedListGoesWholeToTheObjectNewestWhenItIsTaken) {
    push_object(ObjectKind::product);
    // Two lists are queued ahead of a typed key. A list is handled key by key until one fails: in
    // the second, 3 is taken, 0 fails and 4 is never routed. The typed 5 has to wait until both
    // lists are done.
    queue_keys({1, 2});
    queue_keys({3, 0, 4});
    keys->type_code(5);
    event_pass();
    // Opened while the first list is handled: the list still goes on.
    push_object(ObjectKind::error);
    push_object(ObjectKind::product);
    event_pass();
    EXPECT_EQ(routed, (std::vector<int>{1, 2, 3, 0}));  // 0 fails: 4 is dropped
    event_pass();
    EXPECT_EQ(routed.back(), 5);
    // Removing a kind takes its newest object, wherever it is.
    EXPECT_TRUE(remove_object(ObjectKind::error));
    EXPECT_EQ(objects_on_screen(), (std::vector<ObjectKind>{ObjectKind::product, ObjectKind::product,
                                                            ObjectKind::pulldn}));
    // Asking for a kind that is not on the screen gives false.
    EXPECT_FALSE(remove_object(ObjectKind::card));
}

}  // namespace
}  // namespace cp::test
