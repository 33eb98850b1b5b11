// The catalog data reader and the order file store on the files the kit's
// builder wrote.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <csignal>
#include <random>

#include "catalog_program/exact_sum.h"
#include "catalog_program/screens/error_messages.h"
#include "catalog_program/tests/shell_fixture.h"
#include "runtime/database.h"
#include "runtime/error.h"

namespace cp::test {
namespace {

using namespace rt::db;

// Zebra and apple are added to tell byte order from alphabetical order: capital Z sorts before
// small a. The tests run with the catalog open and the program's directory current.
class CatalogReader : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        CatalogContents contents = default_catalog();
        contents.categories["Zebra"] = {{"Stripe", 1.0}};
        contents.categories["apple"] = {{"Core", 1.0}};
        build_catalog(contents);
        open_in_program_dir();
    }
};

TEST_F(CatalogReader, CategoriesComeInByteOrderWithTheirLastItems) {
    EXPECT_EQ(category_list(), "Books\nGames\nToys\nZebra\napple\n");
    // The result is the number of the last item, not how many there are: three books give 2 and 13
    // games give 12. A category with a single item gives 0, so no category has to be told apart as
    // nullopt.
    EXPECT_EQ(category_item_count("Books"), 2);
    EXPECT_EQ(category_item_count("Games"), 12);
    // Names are matched with their case, and the catalog's own sections do not count as product
    // categories. Asking for either is not an error, as the empty report below shows.
    EXPECT_EQ(category_item_count("SYSTEM"), std::nullopt);
    EXPECT_EQ(category_item_count("Shipping"), std::nullopt);
    EXPECT_EQ(category_item_count("books"), std::nullopt);
    EXPECT_TRUE(reported().empty());
}

TEST_F(CatalogReader, ItemsAndPagesByNumber) {
    EXPECT_EQ(read_product("Books", 0), (Product{"Pear", 2.5, "About Pear"}));
    EXPECT_EQ(read_product("Games", 12)->line, "Game 12");  // the key "12", not "1"
    EXPECT_EQ(read_product("Games", 1)->line, "Game 1");
    EXPECT_EQ(read_item("Books", 3), std::nullopt);
    EXPECT_EQ(read_item("Nothing", 0), std::nullopt);

    // A page holds the smaller of the wanted count and what is left from first on. With three
    // books, first 1 and wanted 10 give 2. Starting just past the end, at 3, gives an empty page;
    // one further, at 4, gives no page. Wanting 0 is also an empty page.
    struct Case {
        int first, wanted;
        std::optional<int> count;
    };
    for (const Case& c : {Case{0, 10, 3}, Case{1, 10, 2}, Case{2, 1, 1}, Case{3, 10, 0}, Case{4, 10, std::nullopt},
                          Case{0, 0, 0}}) {
        auto page = read_item_page("Books", c.first, c.wanted);
        ASSERT_EQ(page.has_value(), c.count.has_value()) << c.first << " " << c.wanted;
        if (!page) continue;
        EXPECT_EQ(page->count, *c.count);
        ASSERT_EQ(page->records.size(), static_cast<std::size_t>(*c.count));
        if (*c.count > 0) {
            // The first record of a page must be the item numbered first, which shows that the
            // page starts at the right place.
            EXPECT_EQ(product_of(page->records[0]), read_product("Books", c.first));
        }
    }
    EXPECT_TRUE(reported().empty());
}

// The lines and prices of ordered items: read by key when they are few of the
// category's items, in one pass when they are many. An item beyond the
// category has none; one whose record is no product's is damage (1317),
// found where it is read (the other items are not read at opening).
TEST_F(CatalogReader, ShownItemsByKeyOrInOnePassAndDamageWhereRead) {
    std::vector<int> all;
    for (int i = 13; i >= 0; --i) all.push_back(i);
    for (const auto& items : {std::vector<int>{12, 1, 13}, all}) {
        const auto shown = shown_items("Games", items);
        ASSERT_EQ(shown.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(shown[i].has_value(), items[i] != 13) << items[i];
            if (!shown[i]) continue;
            EXPECT_EQ(shown[i]->price, items[i]) << items[i];
            EXPECT_EQ(shown[i]->line, "Game " + std::to_string(items[i])) << items[i];
        }
    }
    EXPECT_EQ(catalog_lines("Games").size(), 13u);
    EXPECT_EQ(catalog_lines("Games")[10], "Game 10");
    EXPECT_TRUE(shown_items("Nothing", {0})[0] == std::nullopt);

    close_catalog();
    open_database(Selector::system, "SHOP.DAT");
    const auto ref = find_key(open_index(Selector::system, "Games"), "5");
    ASSERT_TRUE(ref);
    replace_record(Selector::system, *ref, rt::TaggedRecord{{rt::FieldText{"lhne", "Game 5"}}});
    close_database(Selector::system);
    ASSERT_TRUE(open_catalog("SHOP"));
    EXPECT_EQ(catalog_read_error(), std::nullopt);
    EXPECT_EQ(read_product("Games", 4)->line, "Game 4");
    for (const auto& items : {std::vector<int>{5, 1, 13}, all}) {
        auto code = rt::trap([&] { shown_items("Games", items); });
        EXPECT_EQ(code, kErrMarkedInvalid);
    }
    EXPECT_EQ(rt::trap([&] { catalog_lines("Games"); }), kErrMarkedInvalid);
    EXPECT_EQ(catalog_read_error(), kErrMarkedInvalid);
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(read_item("Games", 5), std::nullopt);
    EXPECT_FALSE(read_item_page("Games", 0, 10));
    EXPECT_EQ(reported(), (std::vector<int>{kErrMarkedInvalid, kErrMarkedInvalid}));
}

// A file's big-endian numbers of `bytes` bytes (SQLite's page fields).
std::uint32_t big_endian(const std::string& b, std::size_t at, std::size_t bytes = 4) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

void put_big_endian(std::string& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * (3 - i)));
}

// A damaged page of products that the start does not read: the catalog
// opens, the ordered items read as they are, and the damage is met, and
// reported, where the page is read.
TEST_F(ShellTest, ADamagedPageIsMetWhereItIsRead) {
    CatalogContents contents = default_catalog();
    auto& zoo = contents.categories["Zoo"];
    for (int i = 0; i < 300; ++i) zoo.push_back({"Zoo item " + std::to_string(i) + " " + std::string(150, 'x'), 1.0});
    build_catalog(contents);
    const auto file = program_dir / "SHOP.DAT";
    std::string bytes = zuvo_test::read_file(file);
    const std::size_t page = big_endian(bytes, 16, 2);
    const auto at = bytes.find("Zoo item 150 ");
    ASSERT_NE(at, std::string::npos);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at / page * page), page, '\xff');
    zuvo_test::write_file(file, bytes);

    open_in_program_dir();
    const auto books = shown_items("Books", {0, 2});
    ASSERT_TRUE(books[0] && books[1]);
    EXPECT_EQ(books[1]->line, "Plum");
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(read_item_page("Zoo", 140, 20), std::nullopt);
    EXPECT_EQ(reported(), std::vector<int>{kErrMarkedInvalid});
}

// A catalog whose index tree is reached along more paths than it has keys
// (twelve copies of its widest inner page one below the other, each copy's
// children all the next copy): SQLite would walk it for ever, and the start,
// which does not check the file whole, refuses it as damaged in bounded time.
TEST_F(ShellTest, ATreeWalkedForEverIsDamageAtStart) {
    CatalogContents contents = default_catalog();
    auto& zoo = contents.categories["Zoo"];
    for (int i = 0; i < 3000; ++i) zoo.push_back({"Zoo item " + std::to_string(i), 1.0});
    build_catalog(contents);
    const auto file = program_dir / "SHOP.DAT";
    std::string bytes = zuvo_test::read_file(file);
    const std::size_t size = big_endian(bytes, 16, 2);
    const std::size_t pages = bytes.size() / size;
    auto cells = [&](std::size_t n) { return big_endian(bytes, n * size + 3, 2); };
    // The inner page of an index tree (type 2) with the most cells; page 1
    // (index 0) holds the file's header.
    std::size_t widest = 0;
    for (std::size_t n = 1; n < pages; ++n)
        if (bytes[n * size] == 2 && (!widest || cells(n) > cells(widest))) widest = n;
    ASSERT_NE(widest, 0u);
    ASSERT_GE(cells(widest), 4u);
    const std::string inner = bytes.substr(widest * size, size);
    const std::uint32_t first_child = big_endian(inner, big_endian(inner, 12, 2));
    auto point_all = [&](std::size_t page_start, std::uint32_t to) {
        const std::uint32_t n = big_endian(bytes, page_start + 3, 2);
        for (std::size_t c = 0; c < n; ++c) put_big_endian(bytes, page_start + big_endian(bytes, page_start + 12 + 2 * c, 2), to);
        put_big_endian(bytes, page_start + 8, to);  // the right-most child
    };
    std::size_t above = widest;
    for (int copy = 0; copy < 12; ++copy) {
        const std::size_t n = bytes.size() / size;
        bytes += inner;
        point_all(above * size, static_cast<std::uint32_t>(n + 1));  // page numbers count from 1
        above = n;
    }
    point_all(above * size, first_child);
    put_big_endian(bytes, 28, static_cast<std::uint32_t>(bytes.size() / size));  // the file's page count
    zuvo_test::write_file(file, bytes);

    rt::set_current_directory(program_dir.string());
    set_catalog_location(kInFile);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(open_catalog("SHOP"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(catalog_open_error(), kErrMarkedInvalid);
}

// The damaged catalog the fuzzer found: the search for the chain after a
// name gives a name again, so that the names never ended; the start
// refuses it as damaged.
TEST_F(ShellTest, ChainNamesThatComeBackAreDamageAtStart) {
    build_catalog();
    zuvo_test::write_file(program_dir / "SHOP.DAT",
                          zuvo_test::read_file(std::filesystem::path(ZUVO_SOURCE_DIR) /
                                               "fuzz/corpus/catalog_data/cyclic-tree-refused-at-open"));
    rt::set_current_directory(program_dir.string());
    set_catalog_location(kInFile);
    EXPECT_FALSE(open_catalog("SHOP"));
    EXPECT_EQ(catalog_open_error(), kErrMarkedInvalid);
}

TEST_F(CatalogReader, SectionsAndScripts) {
    EXPECT_EQ(system_text("Title"), "The Shop\n");
    EXPECT_EQ(system_text("Payment"), "VISA\nCheck\n");
    // The default contents leave out the Footer and Tax sections, and an absent section is an
    // ordinary nullopt, not a reported error.
    EXPECT_EQ(system_text("Footer"), std::nullopt);
    EXPECT_EQ(system_text("title"), std::nullopt);
    auto shipping = compiled_script("Shipping");
    ASSERT_TRUE(shipping);
    ASSERT_EQ(shipping->size(), 2u);
    EXPECT_EQ((*shipping)[0].name, "UPS");
    EXPECT_EQ(compiled_script("Tax"), std::nullopt);
    auto date = catalog_date();
    ASSERT_TRUE(date);
    // SetUp built the catalog just before, so its date is the current one.
    EXPECT_EQ(*date, rt::today());
    EXPECT_TRUE(reported().empty());
}

TEST_F(CatalogReader, AMissingOrForeignDataFileIsReported) {
    EXPECT_FALSE(open_catalog("NONE"));
    // A missing file and a file that is no database give different codes, 7002 and 1303, and both
    // are reported through the error hook.
    EXPECT_EQ(reported(), std::vector<int>{7002});
    EXPECT_EQ(catalog_open_error(), 7002);
    zuvo_test::write_file(program_dir / "TEXT.DAT", "not a database at all");
    EXPECT_FALSE(open_catalog("TEXT"));
    EXPECT_EQ(reported(), std::vector<int>{1303});
    // Found case-blind, as the kit wrote it.
    std::filesystem::rename(program_dir / "SHOP.DAT", program_dir / "shop.dat");
    EXPECT_TRUE(open_catalog("SHOP"));
    EXPECT_EQ(category_item_count("Toys"), 0);
}

// Starts with a new, empty order file beside the open catalog; the base class has already made the
// program's directory current.
class OrderStore : public CatalogReader {
protected:
    void SetUp() override {
        CatalogReader::SetUp();
        ASSERT_TRUE(create_order_file("SHOP"));
    }
    static rt::TaggedRecord order(int item, int qty, double ext) { return order_record({item, qty, ext}); }
    std::vector<int> items_of(const std::string& category) {
        std::vector<int> out;
        // Gives the item numbers in the order in which the file lists them. A failed read counts
        // as an empty list here, so the tests also look at the reported errors or at single items.
        for (const auto& e : ordered_entries(category).value_or(std::vector<OrderEntry>{})) out.push_back(e.item);
        return out;
    }
};

TEST_F(OrderStore, StoreReplaceRemoveAndListRoundTrips) {
    ASSERT_TRUE(store_item("Toys", 0, order(0, 1, 10.0)));
    ASSERT_TRUE(store_item("Books", 3, order(3, 1, 1.0)));
    ASSERT_TRUE(store_item("Games", 12, order(12, 2, 18.0)));
    ASSERT_TRUE(store_item("Books", 1, order(1, 1, 2.5)));
    EXPECT_EQ(ordered_categories(), (std::vector<std::string>{"Books", "Games", "Toys"}));

    // A second store replaces the record in its place.
    ASSERT_TRUE(store_item("Books", 3, order(3, 5, 5.0)));
    // Entries come in the order they were stored, not by number: 3 was stored before 1 and keeps
    // its place when it is replaced.
    EXPECT_EQ(items_of("Books"), (std::vector<int>{3, 1}));
    EXPECT_EQ(read_order_item("Books", 3), order(3, 5, 5.0));
    EXPECT_EQ(read_order_item("Games", 12), order(12, 2, 18.0));
    EXPECT_EQ(read_order_item("Games", 1), std::nullopt);

    // Removed and stored again: at the end.
    ASSERT_TRUE(remove_item("Books", 3));
    // Removing what is not there gives false and is not reported as an error; the check at the end
    // of the test covers this.
    EXPECT_FALSE(remove_item("Books", 3));
    ASSERT_TRUE(store_item("Books", 3, order(3, 1, 1.0)));
    EXPECT_EQ(items_of("Books"), (std::vector<int>{1, 3}));

    // The last record of a category takes the category with it.
    ASSERT_TRUE(remove_item("Toys", 0));
    EXPECT_EQ(ordered_categories(), (std::vector<std::string>{"Books", "Games"}));
    EXPECT_EQ(read_order_item("Toys", 0), std::nullopt);
    EXPECT_FALSE(remove_item("Never", 0));

    // The order survives closing and opening.
    close_order_file();
    ASSERT_TRUE(open_existing_order_file("SHOP"));
    EXPECT_EQ(items_of("Books"), (std::vector<int>{1, 3}));
    EXPECT_EQ(read_order_item("Books", 1), order(1, 1, 2.5));

    // Clearing one category, then the whole order.
    EXPECT_EQ(clear_category("Books"), Cleared::cleared);
    EXPECT_EQ(clear_category("Books"), Cleared::nothing);
    EXPECT_EQ(read_order_item("Toys", 0), std::nullopt);  // an empty index, no records
    EXPECT_EQ(clear_category("Toys"), Cleared::nothing);
    EXPECT_EQ(ordered_categories(), (std::vector<std::string>{"Games"}));
    // The file is emptied but stays open, ready for the next entry.
    ASSERT_TRUE(clear_whole_order("SHOP"));
    EXPECT_EQ(ordered_categories(), std::vector<std::string>{});
    EXPECT_TRUE(order_file_open());
    EXPECT_TRUE(reported().empty());
}

// Every record of the order file has exactly one key in its category's
// index, and every key a record.
void expect_records_match_keys(const std::string& file, const std::vector<std::string>& categories) {
    open_database(Selector::hyperhelp, file);
    for (const auto& c : categories) {
        std::vector<RecordRef> records;
        for (auto r = first_record(Selector::hyperhelp, c); r; r = next_record(Selector::hyperhelp, c, *r))
            records.push_back(*r);
        std::vector<RecordRef> keyed;
        // With no records and no chains in the file there is no index to look for, and both lists
        // stay empty.
        if (!records.empty() || !chain_names(Selector::hyperhelp).empty()) {
            std::optional<IndexHandle> h;
            // A failure to open the index is trapped and leaves keyed empty. That passes for a
            // category without records and fails for one that has some.
            if (!rt::trap([&] { h = open_index(Selector::hyperhelp, c); }))
                for (auto e = first_key(*h); e; e = next_key(*h)) keyed.push_back(e->ref);
        }
        // The index yields its entries in key order, so they are sorted by record reference. The
        // other list is left as walked, so the chain is expected to run in ascending order.
        std::sort(keyed.begin(), keyed.end());
        EXPECT_EQ(records, keyed) << c;
    }
    close_database(Selector::hyperhelp);
}

TEST_F(OrderStore, AFailingWriteLeavesNoRecordWithoutItsKey) {
    ASSERT_TRUE(store_item("Games", 0, order(0, 1, 0.0)));
    close_order_file();
    const std::string file = in_program_dir("SHOP.ORD");
    // Measured after closing, so the limit below is counted from the file's finished size.
    const auto size = std::filesystem::file_size(file);
    // The size limit holds for a whole process and cannot be raised again by an ordinary one, so
    // the failing writes run in a child.
    pid_t pid = fork();
    if (pid == 0) {
        // Files may not grow much: a store fails part way, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        // Going over the limit sends this signal, which would end the child. With the signal
        // ignored the write itself fails, and the store has to deal with that error.
        struct rlimit lim {};
        lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(size + 4096);
        setrlimit(RLIMIT_FSIZE, &lim);
        // The child leaves through _exit, so it does not run the parent's test clean-up. Its codes
        // are 0 for writes that failed part way, 1 for writes that went through and 2 for a file
        // that did not open.
        if (!open_existing_order_file("SHOP")) _exit(2);
        const std::string desc(300, 'x');
        int stored = 0;
        // The descriptions alone would come to 600000 bytes, far more than the 4096 allowed, so a
        // store must fail before the loop ends. The two categories take turns, so the failure can
        // meet either one with records already in the file.
        for (int i = 0; i < 2000; ++i) {
            rt::TaggedRecord r = order(i % 13, i, 1.0);
            r.fields.push_back(rt::FieldText{"desc", desc});  // a large record
            if (!store_item(i % 2 ? "Games" : "Books", i, r)) break;
            ++stored;
        }
        close_order_file();
        _exit(stored < 2000 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal fails here, before its exit code is read.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the writes should have failed part way";
    expect_records_match_keys(file, {"Books", "Games"});
    // The parent had closed the file before the fork, so it opens what the child left on disk, and
    // the order must still be readable.
    ASSERT_TRUE(open_existing_order_file("SHOP"));
    EXPECT_TRUE(ordered_categories().has_value());
}

// The order file's name removed, and taken by another program's file while
// the order is being put back: that file is left to it, and the store is
// refused as an order file replaced (3040).
TEST_F(OrderStore, APutBackRefusedByAFileThatTookTheNameIs3040) {
    ASSERT_TRUE(store_item("Toys", 0, order(0, 1, 10.0)));
    const std::string file = in_program_dir("SHOP.ORD");
    std::filesystem::remove(file);
    rt::db::set_step_hook([&](std::string_view at) {
        if (at == "replacement written" && !std::filesystem::exists(file))
            zuvo_test::write_file(file, "another program's file");
    });
    EXPECT_EQ(put_order_file_in_place(), kErrOrderReplaced);
    rt::db::set_step_hook(nullptr);
    EXPECT_EQ(zuvo_test::read_file(file), "another program's file");
    EXPECT_EQ(put_order_file_in_place(), kErrOrderReplaced);
}

// The check reprices what it keeps. Three Plum at 4.0 turn the stored 99.0 into 12.0, and two Pear
// stay at 5.0, which makes 17.0 for Books. Item 7 goes, and so does the category Gone.
TEST_F(OrderStore, StaleEntriesAreDroppedAndAmountsFollowTheCatalog) {
    // Books: Pear 2.5, Fig 1.25, Plum 4.0 as items 0..2.
    ASSERT_TRUE(store_item("Books", 2, order(2, 3, 99.0)));   // a price since changed
    ASSERT_TRUE(store_item("Books", 7, order(7, 1, 5.0)));    // no such item now
    ASSERT_TRUE(store_item("Books", 0, order(0, 2, 5.0)));    // as the catalog says
    ASSERT_TRUE(store_item("Gone", 0, order(0, 1, 3.0)));     // no such category now
    ASSERT_TRUE(store_item("Toys", 0, order(0, 2, 20.0)));
    auto kept = reconcile_order();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 2u);
    EXPECT_EQ((*kept)[0].category, "Books");
    // The amounts stand in the order in which the entries were stored, so item 2 comes before item
    // 0.
    EXPECT_EQ((*kept)[0].amounts, (std::vector<double>{12.0, 5.0}));
    EXPECT_EQ((*kept)[0].subtotal, 17.0);
    EXPECT_EQ((*kept)[1].category, "Toys");
    EXPECT_EQ((*kept)[1].amounts, (std::vector<double>{20.0}));
    EXPECT_EQ((*kept)[1].subtotal, 20.0);
    // The next commit starts from the sums the check left.
    EXPECT_EQ(commit_order_entry("Books", 1, order(1, 2, 2.5)), 19.5);
    EXPECT_EQ(ordered_categories(), (std::vector<std::string>{"Books", "Toys"}));
    // The new amount is written back to the file as well, not just returned.
    EXPECT_EQ(read_order_item("Books", 2), order(2, 3, 12.0));
    EXPECT_EQ(read_order_item("Books", 7), std::nullopt);
    expect_records_match_keys(in_program_dir("SHOP.ORD"), {"Books", "Toys"});
    EXPECT_TRUE(reported().empty());
}

// An entry keeps the line its item showed when it was stored; a start puts
// it on the item that shows that line now (as after products were deleted,
// sorted or added in the kit), at today's price, and never two on one item.
class OrderFollowsProducts : public OrderStore {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        CatalogContents contents = default_catalog();
        // Two products of one line: Hammer, Saw, Hammer.
        contents.categories["Tools"] = {{"Hammer", 1.0}, {"Saw", 2.0}, {"Hammer", 3.0}};
        build_catalog(contents);
        open_in_program_dir();
        ASSERT_TRUE(create_order_file("SHOP"));
    }
    // An entry as the item screen stores it, with the line its item showed.
    void ordered(const std::string& category, int item, int qty, const std::string& line) {
        ASSERT_TRUE(commit_order_entry(category, item, order(item, qty, qty * 1.0), line)) << line;
    }
    std::vector<OrderEntry> entries(const std::string& category) {
        return ordered_entries(category).value_or(std::vector<OrderEntry>{});
    }
};

TEST_F(OrderFollowsProducts, EntriesMoveToTheItemsThatShowTheirLines) {
    // Books is now Pear 2.5, Fig 1.25, Plum 4.0.
    ordered("Books", 0, 12, "Fig");    // moved to item 1
    ordered("Books", 1, 2, "Plum");    // moved to item 2 (the item Fig is on now)
    ordered("Books", 2, 3, "Melon");   // gone from the category: dropped
    ordered("Books", 5, 4, "Pear");    // a number past the end, its product on item 0
    ordered("Toys", 0, 1, "Kite");     // where it was
    ordered("Games", 3, 1, "Game 1");  // its number is now another product's
    ordered("Games", 1, 1, "Game 1");  // and this one still shows it: this one keeps it
    auto kept = reconcile_order();
    ASSERT_TRUE(kept);
    EXPECT_EQ(entries("Books"), (std::vector<OrderEntry>{{1, 12, 15.0}, {2, 2, 8.0}, {0, 4, 10.0}}));
    EXPECT_EQ(entries("Toys"), (std::vector<OrderEntry>{{0, 1, 10.0}}));
    EXPECT_EQ(entries("Games"), (std::vector<OrderEntry>{{1, 1, 1.0}}));
    ASSERT_EQ(kept->size(), 3u);
    EXPECT_EQ((*kept)[0].subtotal, 33.0);
    // The keys follow: each item has its own record, and its line with it.
    EXPECT_EQ(read_order_item("Books", 1), order(1, 12, 15.0));
    EXPECT_EQ(read_order_item("Books", 5), std::nullopt);
    EXPECT_EQ(ordered_categories(), (std::vector<std::string>{"Books", "Games", "Toys"}));
    close_order_file();
    expect_records_match_keys(in_program_dir("SHOP.ORD"), {"Books", "Games", "Toys", "\nBooks", "\nGames"});
    // A second start finds every entry where its product is: nothing moves.
    ASSERT_TRUE(open_existing_order_file("SHOP"));
    ASSERT_TRUE(reconcile_order());
    EXPECT_EQ(entries("Books"), (std::vector<OrderEntry>{{1, 12, 15.0}, {2, 2, 8.0}, {0, 4, 10.0}}));
    // Removing an entry takes its line: the number, stored again without
    // one, is kept by its number.
    ASSERT_TRUE(commit_order_entry("Books", 1, std::nullopt, std::nullopt));
    ASSERT_TRUE(store_item("Books", 1, order(1, 1, 1.25)));
    ASSERT_TRUE(reconcile_order());
    EXPECT_EQ(read_order_item("Books", 1), order(1, 1, 1.25));
    EXPECT_TRUE(reported().empty());
}

TEST_F(OrderFollowsProducts, EntriesOfOneLineTakeItsItemsInTurn) {
    // Tools is now Hammer 1.0, Saw 2.0, Hammer 3.0.
    ordered("Tools", 0, 5, "Saw");     // moves to 1
    ordered("Tools", 2, 2, "Hammer");  // stays: item 2 shows Hammer
    ordered("Tools", 1, 3, "Hammer");  // the first Hammer left: item 0
    ordered("Tools", 4, 7, "Hammer");  // no Hammer left: dropped
    ASSERT_TRUE(reconcile_order());
    EXPECT_EQ(entries("Tools"), (std::vector<OrderEntry>{{1, 5, 10.0}, {2, 2, 6.0}, {0, 3, 3.0}}));
    close_order_file();
    expect_records_match_keys(in_program_dir("SHOP.ORD"), {"Tools", "\nTools"});
}

// An order file made before entries kept their lines: today's rule, by the
// number; from then on the entry keeps the line its item showed at that start.
TEST_F(OrderFollowsProducts, AnEntryWithoutItsLineKeepsItsNumber) {
    ASSERT_TRUE(store_item("Books", 0, order(0, 2, 5.0)));
    ASSERT_TRUE(store_item("Books", 4, order(4, 1, 5.0)));
    ASSERT_TRUE(reconcile_order());
    EXPECT_EQ(entries("Books"), (std::vector<OrderEntry>{{0, 2, 5.0}}));
    close_order_file();
    open_database(Selector::hyperhelp, in_program_dir("SHOP.ORD"));
    auto line = first_record(Selector::hyperhelp, "\nBooks");
    ASSERT_TRUE(line);
    EXPECT_EQ(fetch_record(Selector::hyperhelp, *line), rt::Term(rt::TaggedRecord{{rt::FieldInt{"row", 0}, rt::FieldText{"line", "Pear"}}}));
    close_database(Selector::hyperhelp);
}

// The subtotal a commit gives is the exact sum of what the file holds,
// rounded once: the same as summed afresh from the records after a reopen,
// whatever came before, an outer transaction rolled back included.
TEST_F(OrderStore, ACommitsSubtotalIsTheSumOfTheFile) {
    // The reference value: it reads the amounts from the file and adds them exactly, without the
    // subtotal that the store gives.
    auto fresh = [&](const std::string& category) {
        return exact_sum(ordered_amounts(category).value_or(std::vector<double>{}));
    };
    // Comparing the bits demands the very same double, with no tolerance, and even tells 0.0 from
    // -0.0.
    auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    // After closing and opening, the subtotal has to come from the records in the file. The
    // amounts used here are positive, so -1.0 stands for a failed read.
    auto reopened = [&](const std::string& category) {
        close_order_file();
        EXPECT_TRUE(open_existing_order_file("SHOP"));
        return ordered_subtotal(category).value_or(-1.0);
    };
    // The fixed seed repeats the same steps in each run. Taking remainders of the raw numbers
    // avoids the library's distributions, whose results may differ from one library to another.
    std::mt19937 random(3);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::string category = below(2) ? "Books" : "Games";
        const int item = below(12);
        // Tenths, whose sums one at a time depend on their order.
        const int qty = 1 + below(9);
        const rt::TaggedRecord record = order(item, qty, qty * 0.1 * (1 + item));
        std::optional<double> given;
        switch (below(10)) {
            case 0: {  // replaced under an outer transaction that rolls back
                ASSERT_TRUE(commit_order_entry(category, item, record));
                // No commit follows, so leaving the block rolls the inner commit back. The 0.7
                // must disappear from the file and from the subtotal the store gives afterwards.
                rt::db::Transaction outer(rt::db::Selector::quantity);
                ASSERT_TRUE(commit_order_entry(category, item, order(item, qty + 1, 0.7)));
                break;
            }
            case 1: ASSERT_TRUE(store_item(category, item, record)); break;
            // The item may not be in the order, so a false result is expected at times and
            // ignored.
            case 2: remove_item(category, item); break;
            case 3: clear_category(category); break;
            case 4: given = commit_order_entry(category, item, std::nullopt); break;
            case 5: {  // a record of another shape adds nothing
                rt::TaggedRecord odd = record;
                odd.fields.push_back(rt::FieldText{"note", "x"});
                given = commit_order_entry(category, item, odd);
                break;
            }
            default: given = commit_order_entry(category, item, record); break;
        }
        const double sum = fresh(category);
        // The steps that store, remove or clear without a commit leave given empty, and then just
        // the subtotal read below is compared.
        if (given) {
            EXPECT_EQ(bits(*given), bits(sum));
        }
        EXPECT_EQ(bits(ordered_subtotal(category).value_or(-1.0)), bits(sum));
        // Reopening is done at steps 0, 25 and so on up to 275, so that between them the subtotal
        // is carried through many changes without being read afresh.
        if (step % 25 == 0) {
            EXPECT_EQ(bits(reopened(category)), bits(sum));
        }
    }
    EXPECT_TRUE(reported().empty());
}

// Doubles near 1e16 lie 2 apart, so adding 1.0 is lost in rounding and taking 1e16 away again
// leaves 0.0. An exact sum would give 1.0, which is what sets this function apart from exact_sum.
TEST(SumReals, AddsInListOrder) {
    EXPECT_EQ(sum_reals({}), 0.0);
    EXPECT_EQ(sum_reals({1.5, 2.25}), 3.75);
    EXPECT_EQ(sum_reals({1e16, 1.0, -1e16}), 0.0);  // one at a time, not re-ordered
}

}  // namespace
}  // namespace cp::test
