// The catalog program under faults, in a real terminal: a full disk while
// a quantity is stored, a read-only directory, and damaged or foreign
// SHOP.DAT, SHOP.ORD and SHOP.CFG. Each gives a clear error, leaves the
// terminal as it was, and loses nothing stored before.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/catalog_session.h"
#include "tests/support/db_edit.h"
#include "tests/support/db_lock.h"

namespace zuvo_test {
namespace {

namespace fs = std::filesystem;

class SystemFaults : public CatalogSession {
protected:
    void SetUp() override {
        CatalogSession::SetUp();
        build_catalog();  // Books: Atlas 30; Toys: Kite 10, Yo-yo 2.50
    }
    void TearDown() override {
        session.reset();
        std::error_code ec;  // writable again, so that the directory can go
        fs::permissions(out(), fs::perms::owner_all, fs::perm_options::add, ec);
        CatalogSession::TearDown();
    }
    // Select, a category by its place in the list, a quantity for its first
    // item, committed with Enter.
    void order_first_item(int place, const std::string& qty) {
        step({"s"}, "Books");
        for (int i = 0; i < place; ++i) t().keys({"Down"});
        step({"Enter"}, kTotalsLabel);
        t().type(qty);
        t().keys({"Enter"});
    }
    // A first run that orders one Atlas and quits: SHOP.ORD and SHOP.CFG.
    void first_order() {
        start_past_credits();
        order_first_item(0, "1");
        ASSERT_TRUE(wait_subtotal("$30.00")) << t().screen_text();
        close_category();
        quit_catalog();
    }
    // A later start that shows the order of the first run whole.
    void expect_first_order() {
        start_past_credits();
        ASSERT_TRUE(t().wait_for("$30.00")) << t().screen_text();
        quit_catalog();
    }
    // A run of the program after the first order (shown) whose quantity for
    // a Kite cannot be stored: the error, then Quit with the terminal back.
    void failed_store(const std::string& program, const std::string& error) {
        start_program(program);
        ASSERT_TRUE(t().wait_for(kCatalogCredits)) << t().screen_text() << errors();
        t().keys({"F5"});
        ASSERT_TRUE(t().wait_for("$30.00")) << t().screen_text();
        order_first_item(1, "2");
        ASSERT_TRUE(t().wait_for(error)) << t().screen_text();
        t().keys({"Escape"});
        // The typed quantity stays in its field; cleared, the row has
        // nothing left to store and the list closes.
        t().keys({"BSpace"});
        close_category();
        quit_catalog();
        EXPECT_EQ(t().screen_text().find("Colors"), std::string::npos) << t().screen_text();
    }
    // The program ended by itself with the screen of the shell back.
    void expect_failed_start(const std::string& message) {
        auto code = t().wait_exit();
        ASSERT_TRUE(code) << t().screen_text();
        EXPECT_NE(*code, 0);
        EXPECT_NE(errors().find(message), std::string::npos) << errors();
        EXPECT_EQ(t().screen_text().find("Colors"), std::string::npos) << t().screen_text();
    }
    // Runs as a user that may not write the program's directory (root may
    // write anywhere).
    std::string as_other_user(const std::string& program) {
        if (geteuid() != 0) return program;
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        return "setpriv --reuid=65534 --regid=65534 --clear-groups " + program;
    }
    // The program's folder and its files made the other user's, so that
    // only the permissions taken away below keep it from writing them.
    void give_folder_to_other_user() {
        if (geteuid() != 0) return;
        ASSERT_EQ(::chown(out().c_str(), 65534, 65534), 0);
        for (const auto& e : fs::directory_iterator(out())) ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
    }
    void make_read_only(const fs::path& p) {
        fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // Every file of the program's folder, hidden ones too, with its bytes.
    std::map<std::string, std::string> folder() {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(out())) files[e.path().filename().string()] = read_file(e.path());
        return files;
    }
    // A second program started in the folder while the first runs: refused,
    // and nothing in the folder changes.
    void second_program_refused() {
        const auto before = folder();
        const fs::path err = dir.path() / "second.txt";
        TmuxSession second("./SHOP.EXE 2>" + shell_quote(err.string()), out().string());
        EXPECT_EQ(second.wait_exit(), 1) << second.screen_text();
        EXPECT_EQ(read_file(err), "SHOP could not start: SHOP.ORD is open in another program.\n");
        EXPECT_TRUE(folder() == before);
    }
};

TEST_F(SystemFaults, AFullDiskFailsTheStoreAndKeepsTheOrder) {
    first_order();
    const std::string order = out_file("SHOP.ORD");
    // Files may not grow beyond 512 bytes: the next store cannot be written.
    failed_store("ulimit -f 1; ./SHOP.EXE", "Error no : 1112");
    EXPECT_TRUE(out_file("SHOP.ORD") == order);
    expect_first_order();
}

TEST_F(SystemFaults, AReadOnlyDirectory) {
    // A first start cannot make its order file.
    make_read_only(out());
    start_program(as_other_user("./SHOP.EXE"));
    expect_failed_start(
        "SHOP could not start: SHOP.ORD could not be created: Error no : 7005 (access denied). "
        "Copy SHOP.DAT and SHOP.EXE to a folder you can write.\n");
    EXPECT_FALSE(fs::exists(out() / "SHOP.ORD"));

    // With an order of an earlier run, a folder or an order file that
    // cannot be written: refused at start, with the advice that fits the
    // cause (a copy of a write-protected file is write-protected too),
    // nothing changed.
    fs::permissions(out(), fs::perms::owner_write, fs::perm_options::add);
    first_order();
    give_folder_to_other_user();
    const auto before = folder();
    const std::string folder_refused =
        "SHOP could not start: SHOP.ORD cannot be written in the folder " + out().string() +
        ": Error no : 7005 (access denied). Copy SHOP.DAT, SHOP.EXE and SHOP.ORD to a folder you can write";
    struct Case {
        const char* what;
        std::vector<fs::path> read_only;
        std::string message;
    };
    const Case cases[] = {
        {"a write-protected order file",
         {out() / "SHOP.ORD"},
         "SHOP could not start: SHOP.ORD is write-protected: Error no : 7005 (access denied). "
         "Make it writable (chmod u+w SHOP.ORD) and start again.\n"},
        {"a folder that cannot be written", {out()}, folder_refused + ".\n"},
        {"both",
         {out(), out() / "SHOP.ORD"},
         folder_refused + ", then make SHOP.ORD writable (chmod u+w SHOP.ORD).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& p : c.read_only) make_read_only(p);
        start_program(as_other_user("./SHOP.EXE"));
        auto code = t().wait_exit();
        ASSERT_TRUE(code) << t().screen_text();
        EXPECT_EQ(*code, 1);
        EXPECT_EQ(errors(), c.message);
        EXPECT_EQ(t().screen_text().find("Colors"), std::string::npos) << t().screen_text();
        for (const auto& p : c.read_only) fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_TRUE(folder() == before);
    }
    // Made writable as the advice says, the order file is taken.
    make_read_only(out() / "SHOP.ORD");
    ASSERT_EQ(std::system(("chmod u+w " + shell_quote((out() / "SHOP.ORD").string())).c_str()), 0);
    start_program(as_other_user("./SHOP.EXE"));
    ASSERT_TRUE(t().wait_for(kCatalogCredits)) << t().screen_text() << errors();
    t().keys({"F5"});
    ASSERT_TRUE(t().wait_for("$30.00")) << t().screen_text();
    quit_catalog();
    expect_first_order();
}

// One product record of SHOP.DAT edited as an SQLite shell would (a field's
// name changed, the record's bytes zeroed). The ordered item's: SHOP.DAT is
// named as damaged at start, and the order is kept whole. Another item's:
// the program starts with the order, and the item is named as damage when
// its category is shown.
TEST_F(SystemFaults, ADamagedProductRecordIsDamageOfTheCatalogAndCostsNoOrder) {
    first_order();  // one Atlas, item 0 of Books
    const std::string data = out_file("SHOP.DAT");
    const std::string order = out_file("SHOP.ORD");
    auto misnamed = [](std::string& bytes) {
        auto at = bytes.find("line");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 1] = 'h';
    };
    auto zeroed = [](std::string& bytes) { bytes.assign(bytes.size(), '\0'); };
    struct Case {
        const char* what;
        const char* category;
        const char* item;
        std::function<void(std::string&)> edit;
        bool ordered;
    };
    const Case cases[] = {
        {"the ordered item's line named lhne", "Books", "0", misnamed, true},
        {"the ordered item's record zeroed", "Books", "0", zeroed, true},
        {"another item's line named lhne", "Toys", "1", misnamed, false},
        {"another item's record zeroed", "Toys", "1", zeroed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(out() / "SHOP.DAT", data);
        ASSERT_TRUE(edit_keyed_record(out() / "SHOP.DAT", c.category, c.item, c.edit));
        const std::string damaged = out_file("SHOP.DAT");
        if (c.ordered) {
            start_program();
            auto code = t().wait_exit();
            ASSERT_TRUE(code) << t().screen_text();
            EXPECT_EQ(*code, 1);
            EXPECT_EQ(errors(), "SHOP could not start: SHOP.DAT could not be opened: Error no : 1317 (the file is damaged).\n");
        } else {
            start_past_credits();
            ASSERT_TRUE(t().wait_for("$30.00")) << t().screen_text();
            step({"s"}, "Books");
            t().keys({"Down"});
            // The category's list does not open on a damaged item.
            step({"Enter"}, "Error no : 1317");
            EXPECT_EQ(t().screen_text().find("Subtotal for this category"), std::string::npos) << t().screen_text();
            escape("Error no : 1317");
            quit_catalog();
        }
        EXPECT_TRUE(out_file("SHOP.ORD") == order);
        EXPECT_TRUE(out_file("SHOP.DAT") == damaged);
    }
    write_file(out() / "SHOP.DAT", data);
    expect_first_order();
}

// SHOP.DAT edited with SQL so that it stays a sound SQLite file, but a
// category's keys and records no longer agree: damage of SHOP.DAT, named at
// start, whether the ordered category or another is hit; the order and the
// catalog stay byte for byte. A category without its index is named too.
TEST_F(SystemFaults, KeysAndRecordsThatDisagreeAreDamageOfTheCatalogAndCostNoOrder) {
    first_order();  // one Atlas, item 0 of Books
    const std::string data = out_file("SHOP.DAT");
    const std::string order = out_file("SHOP.ORD");
    const std::string damage = "SHOP could not start: SHOP.DAT could not be opened: Error no : 1317 (the file is damaged).\n";
    auto tree = [](const char* name) {
        return std::string("(SELECT id FROM trees WHERE name = CAST('") + name + "' AS BLOB))";
    };
    struct Case {
        const char* what;
        std::string sql;
        std::string message;
    };
    const Case cases[] = {
        {"the ordered category's records deleted, its index kept", "DELETE FROM records WHERE chain = CAST('Books' AS BLOB)",
         damage},
        {"another category's records deleted, its index kept", "DELETE FROM records WHERE chain = CAST('Toys' AS BLOB)",
         damage},
        {"the ordered item's key deleted, its record kept",
         "DELETE FROM keys WHERE tree = " + tree("Books") + " AND key = CAST('0' AS BLOB)", damage},
        {"another category's last key deleted, its record kept",
         "DELETE FROM keys WHERE tree = " + tree("Toys") + " AND key = CAST('1' AS BLOB)", damage},
        {"a record without a key added to a category",
         "INSERT INTO records(chain, data) SELECT chain, data FROM records WHERE chain = CAST('Toys' AS BLOB) LIMIT 1",
         damage},
        {"another category's index deleted, its records kept",
         "DELETE FROM keys WHERE tree = " + tree("Toys") + "; DELETE FROM trees WHERE name = CAST('Toys' AS BLOB)",
         "SHOP could not start: SHOP.DAT could not be opened: Error no : 1321 (the named B+ tree does not exist in "
         "the database).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(out() / "SHOP.DAT", data);
        ASSERT_EQ(write_as_other_program(out() / "SHOP.DAT", c.sql), "written");
        const std::string damaged = out_file("SHOP.DAT");
        start_program();
        auto code = t().wait_exit();
        ASSERT_TRUE(code) << t().screen_text();
        EXPECT_EQ(*code, 1);
        EXPECT_EQ(errors(), c.message);
        EXPECT_EQ(t().screen_text().find("Colors"), std::string::npos) << t().screen_text();
        EXPECT_TRUE(out_file("SHOP.ORD") == order);
        EXPECT_TRUE(out_file("SHOP.DAT") == damaged);
    }
    write_file(out() / "SHOP.DAT", data);
    expect_first_order();
}

// Another program reading SHOP.DAT (a backup, an SQLite shell inside a
// transaction) holds up no start: the program only reads the catalog.
TEST_F(SystemFaults, AReaderOfTheCatalogDoesNotHoldUpTheStart) {
    first_order();
    HeldLock reader(out() / "SHOP.DAT", HeldLock::Kind::shared);
    ASSERT_TRUE(reader.held());
    const auto started = std::chrono::steady_clock::now();
    start_catalog();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    t().keys({"F5"});
    ASSERT_TRUE(t().wait_for("$30.00")) << t().screen_text();
    quit_catalog();
}

// Two programs started at the same instant in a folder without SHOP.ORD:
// one makes the order file and runs, the other is told that the file is
// open in another program, whichever step of the making it meets.
TEST_F(SystemFaults, TwoStartsWithoutAnOrderFileOneRunsTheOtherIsRefused) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        session.reset();
        fs::remove(out() / "SHOP.ORD");
        fs::remove(dir.path() / "GO");
        const std::string wait_go = "while [ ! -e " + shell_quote((dir.path() / "GO").string()) + " ]; do :; done; ";
        std::vector<std::unique_ptr<TmuxSession>> starts;
        for (const char* err : {"one.txt", "two.txt"})
            starts.push_back(std::make_unique<TmuxSession>(
                wait_go + "./SHOP.EXE 2>" + shell_quote((dir.path() / err).string()), out().string()));
        write_file(dir.path() / "GO", "");
        int running = 0, refused = 0;
        for (int i = 0; i < 2; ++i) {
            TmuxSession& start = *starts[i];
            for (int tries = 0; tries < 100; ++tries) {
                if (start.screen_text().find(kCatalogCredits) != std::string::npos) {
                    ++running;
                    break;
                }
                if (auto code = start.wait_exit(std::chrono::milliseconds(100))) {
                    EXPECT_EQ(*code, 1);
                    EXPECT_EQ(read_file(dir.path() / (i == 0 ? "one.txt" : "two.txt")),
                              "SHOP could not start: SHOP.ORD is open in another program.\n");
                    ++refused;
                    break;
                }
            }
        }
        EXPECT_EQ(running, 1);
        EXPECT_EQ(refused, 1);
        starts.clear();
    }
}

TEST_F(SystemFaults, DamagedOrForeignFilesAreNamedAndKept) {
    first_order();
    const std::string data = out_file("SHOP.DAT");
    const std::string order = out_file("SHOP.ORD");
    const std::string settings = out_file("SHOP.CFG");
    std::string torn = data.substr(0, data.size() / 2);
    std::string scrambled = data;
    for (std::size_t i = 4096; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        const char* message;  // nothing: the program starts
    };
    const Case cases[] = {
        {"a torn data file", "SHOP.DAT", torn, "SHOP.DAT could not be opened"},
        {"a scrambled data file", "SHOP.DAT", scrambled, "SHOP.DAT"},
        {"a text as data file", "SHOP.DAT", "Not a catalog\r\n", "SHOP.DAT could not be opened"},
        {"an order file as data file", "SHOP.DAT", order, "SHOP.DAT"},
        {"a torn order file", "SHOP.ORD", order.substr(0, order.size() / 2), "SHOP.ORD could not be"},
        {"a text as order file", "SHOP.ORD", "Not an order\r\n", "SHOP.ORD could not be opened"},
        {"the data file as order file", "SHOP.ORD", data, "SHOP.ORD could not be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(out() / c.file, c.bytes);
        start_program();
        expect_failed_start(c.message);
        // The damaged file stays for a look, the others are as they were.
        EXPECT_TRUE(out_file(c.file) == c.bytes);
        if (std::string(c.file) != "SHOP.DAT") {
            EXPECT_TRUE(out_file("SHOP.DAT") == data);
        } else {
            EXPECT_TRUE(out_file("SHOP.ORD") == order);
        }
        EXPECT_EQ(out_file("SHOP.CFG"), settings);
        write_file(out() / "SHOP.DAT", data);
        write_file(out() / "SHOP.ORD", order);
    }
    expect_first_order();

    // A settings file of another kind: the program starts with its own
    // settings and the order, and Quit writes its settings again.
    write_file(out() / "SHOP.CFG", std::string("\x00\xff\x1b[2J binary\r\n\x7f", 16));
    expect_first_order();
    EXPECT_NE(out_file("SHOP.CFG").find("start_window_colors"), std::string::npos) << out_file("SHOP.CFG");
}

// Two customers in one folder: the first program holds the order file
// while it runs, through F3 too; a second start is refused each time.
TEST_F(SystemFaults, ASecondProgramInTheFolderIsRefusedAndChangesNothing) {
    first_order();
    start_past_credits();
    ASSERT_TRUE(t().wait_for("$30.00")) << t().screen_text();
    second_program_refused();

    order_first_item(1, "2");  // Kite
    ASSERT_TRUE(t().wait_for("$20.00")) << t().screen_text();
    second_program_refused();
    t().keys({"F3"});  // the whole order cleared
    ASSERT_TRUE(t().wait_gone("$20.00")) << t().screen_text();
    second_program_refused();
    t().keys({"Down"});
    t().type("3");  // Yo-yo
    t().keys({"Enter"});
    ASSERT_TRUE(t().wait_for("$7.50")) << t().screen_text();
    close_category();
    quit_catalog();

    // What the first program stored last is the order.
    start_past_credits();
    ASSERT_TRUE(t().wait_for("$7.50")) << t().screen_text();
    EXPECT_EQ(t().screen_text().find("$30.00"), std::string::npos) << t().screen_text();
    quit_catalog();
}

TEST_F(SystemFaults, ASignalEndsTheProgramSayingThatTheOrderIsKept) {
    first_order();
    const std::pair<int, const char*> signals[] = {
        {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}, {SIGQUIT, "SIGQUIT"}};
    int kites = 0;
    for (const auto& [sig, name] : signals) {
        SCOPED_TRACE(name);
        start_past_credits();
        ASSERT_TRUE(t().wait_for("$" + std::to_string(30 + 10 * kites) + ".00")) << t().screen_text();
        // A quantity stored just before, in the open item list.
        step({"s"}, "Books");
        t().keys({"Down"});
        step({"Enter"}, kTotalsLabel);
        t().keys({"BSpace", "BSpace", "BSpace", "BSpace"});
        t().type(std::to_string(++kites));
        t().keys({"Enter"});
        ASSERT_TRUE(wait_subtotal("$" + std::to_string(10 * kites) + ".00")) << t().screen_text();
        t().signal(sig);
        EXPECT_EQ(t().wait_exit(), 128 + sig);
        EXPECT_EQ(errors(), std::string("SHOP ended by ") + name + "; the order is kept in SHOP.ORD.\n");
        EXPECT_TRUE(t().wait_gone("Subtotal for this category")) << t().screen_text();
    }
    start_past_credits();
    ASSERT_TRUE(t().wait_for("$70.00")) << t().screen_text();  // the Atlas and 4 Kites
    quit_catalog();
}

}  // namespace
}  // namespace zuvo_test
