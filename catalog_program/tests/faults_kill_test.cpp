// Stores killed (SIGKILL) at every step of the database and of the invoice
// file: afterwards every file opens, the step is all or nothing, and what
// was committed before stays.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <tuple>

#include "catalog_program/tests/shell_fixture.h"
#include "catalog_store/products/product_checker.h"
#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/output.h"

namespace cp::test {
namespace {

using namespace rt::db;
namespace fs = std::filesystem;

// Runs op in a child process that is killed at its n-th database step.
// True when the kill came, false when op ended before it.
bool killed_at_step(int n, const std::function<void()>& op) {
    pid_t pid = fork();
    if (pid == 0) {
        int seen = 0;
        set_step_hook([&](std::string_view) {
            if (++seen == n) raise(SIGKILL);
        });
        op();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << n << " status " << status;
    return false;
}

// What a file holds: per chain its records, per index its keys with the
// record each names in key order (nothing for a key without a record).
struct Contents {
    std::map<std::string, std::vector<rt::Term>> chains;
    std::map<std::string, std::vector<std::pair<std::string, std::optional<rt::Term>>>> keys;
    bool operator==(const Contents&) const = default;
};

Contents contents_of(const std::string& file, const std::vector<std::string>& indexes) {
    Contents c;
    open_database(Selector::hyperhelp, file);
    std::map<std::uint32_t, rt::Term> by_ref;
    for (const auto& chain : chain_names(Selector::hyperhelp))
        for (auto& r : rt::db::chain_records(Selector::hyperhelp, chain)) {
            by_ref[r.ref.value] = r.record;
            c.chains[chain].push_back(std::move(r.record));
        }
    for (const auto& name : indexes) {
        std::optional<IndexHandle> h;
        if (rt::trap([&] { h = open_index(Selector::hyperhelp, name); })) continue;
        auto& keys = c.keys[name];
        for (auto e = first_key(*h); e; e = next_key(*h)) {
            auto it = by_ref.find(e->ref.value);
            keys.emplace_back(e->key, it == by_ref.end() ? std::nullopt : std::optional<rt::Term>(it->second));
        }
        if (keys.empty()) c.keys.erase(name);  // an empty index holds nothing
    }
    close_database(Selector::hyperhelp);
    return c;
}

// Kills `op` at each of its steps in turn, from the same file each time;
// after each kill the file must hold what it held before or what op leaves
// when it runs to its end, exactly, and both must have been seen.
void kill_at_every_step(const std::string& file, const std::vector<std::string>& indexes,
                        const std::function<void()>& op) {
    const std::string saved = zuvo_test::read_file(file);
    const Contents before = contents_of(file, indexes);
    ASSERT_FALSE(killed_at_step(-1, op));
    const Contents after = contents_of(file, indexes);
    ASSERT_FALSE(after == before);
    zuvo_test::write_file(file, saved);
    bool saw_before = false, saw_after = false;
    int n = 1;
    for (; n < 5000 && killed_at_step(n, op); ++n) {
        Contents now = contents_of(file, indexes);
        saw_before |= now == before;
        saw_after |= now == after;
        EXPECT_TRUE(now == before || now == after) << "killed at step " << n;
        zuvo_test::write_file(file, saved);
        fs::remove(file + "-journal");
    }
    EXPECT_GT(n, 3) << "too few kill points";
    EXPECT_TRUE(saw_before);
    EXPECT_TRUE(saw_after);
    zuvo_test::write_file(file, saved);
}

// The names in a directory that are not among the given ones.
std::vector<std::string> names_besides(const fs::path& dir, const std::vector<std::string>& known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (std::find(known.begin(), known.end(), e.path().filename().string()) == known.end())
            out.push_back(e.path().filename().string());
    return out;
}

class KilledOrderStore : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        build_catalog();
        open_in_program_dir();
        ASSERT_TRUE(create_order_file("SHOP"));
        ASSERT_TRUE(store_item("Books", 0, order_record({0, 2, 5.0})));
        ASSERT_TRUE(store_item("Books", 2, order_record({2, 1, 99.0})));  // a price since changed
        ASSERT_TRUE(store_item("Games", 5, order_record({5, 1, 5.0})));
        ASSERT_TRUE(store_item("Gone", 0, order_record({0, 1, 3.0})));  // a category no longer there
        close_order_file();
        reset_catalog_data();
    }
    std::string file() const { return in_program_dir("SHOP.ORD"); }

    // In the child: the files opened as at start-up, then the store step.
    std::function<void()> in_program(std::function<void()> step) {
        return [step] {
            set_catalog_location(kInFile);
            if (!open_catalog("SHOP") || !open_existing_order_file("SHOP")) _exit(3);
            step();
        };
    }

    const std::vector<std::string> kIndexes{"Books", "Games", "Toys", "Gone"};
};

TEST_F(KilledOrderStore, EveryQuantityStepIsAllOrNothing) {
    struct Case {
        const char* what;
        std::function<void()> step;
    };
    const Case cases[] = {
        {"a first item of a category", [] { store_item("Toys", 0, order_record({0, 3, 30.0})); }},
        {"an item added", [] { store_item("Books", 1, order_record({1, 4, 5.0})); }},
        {"a quantity changed", [] { store_item("Books", 0, order_record({0, 7, 17.5})); }},
        {"an item removed", [] { remove_item("Books", 2); }},
        {"the order checked against the catalog", [] { reconcile_order(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kill_at_every_step(file(), kIndexes, in_program(c.step));
    }
    // The file still serves the program.
    open_in_program_dir();
    ASSERT_TRUE(open_existing_order_file("SHOP"));
    EXPECT_EQ(ordered_categories(), (std::vector<std::string>{"Books", "Games", "Gone"}));
    EXPECT_TRUE(store_item("Toys", 0, order_record({0, 1, 10.0})));
    EXPECT_TRUE(reported().empty());
}

TEST_F(KilledOrderStore, AKilledInvoiceWriteLeavesTheLastInvoice) {
    const Contents order = contents_of(file(), kIndexes);
    const std::string old_invoice = "Invoice of yesterday\r\n";
    zuvo_test::write_file(program_dir / "INVOICE.TXT", old_invoice);
    const std::string text(20000, 'x');
    // Killed after opening, part way, and with every byte written but not
    // yet put in place.
    for (std::size_t written : {std::size_t{0}, text.size() / 2, text.size()}) {
        pid_t pid = fork();
        if (pid == 0) {
            rt::set_current_directory(program_dir.string());
            rt::trap([&] {
                rt::open_output("INVOICE.TXT");
                rt::write_output(text.substr(0, written));
            });
            raise(SIGKILL);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << written;
        EXPECT_EQ(zuvo_test::read_file(program_dir / "INVOICE.TXT"), old_invoice) << written;
        // Nothing of the new text has a name.
        EXPECT_EQ(names_besides(program_dir, {"SHOP.DAT", "SHOP.EXE", "SHOP.ORD", "INVOICE.TXT"}),
                  std::vector<std::string>{});
    }
    // The next write puts the whole invoice in place; the order is untouched.
    rt::set_current_directory(program_dir.string());
    ASSERT_FALSE(rt::trap([&] {
        rt::open_output("INVOICE.TXT");
        rt::write_output(text);
        rt::close_output();
    }));
    EXPECT_EQ(zuvo_test::read_file(program_dir / "INVOICE.TXT"), text);
    EXPECT_TRUE(contents_of(file(), kIndexes) == order);
}

// Output > File and Quit's settings file killed at each step of putting the
// file in place: it is the old file or the new one, and after the next
// start no other file holds the card number or the customer's data.
TEST_F(KilledOrderStore, KilledInvoiceAndSettingsWritesLeaveNoOtherFile) {
    const std::string card = "VISA 4111 1111 1111 1111";
    struct Case {
        const char* file;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"INVOICE.TXT",
         [&] {
             rt::open_output("INVOICE.TXT");
             rt::write_output("Invoice\n" + card + "\n");
             rt::close_output();
         }},
        {"SHOP.CFG",
         [&] {
             record_customer_data(kCustName, card);
             save_settings();
         }},
    };
    const std::vector<std::string> known{"SHOP.DAT", "SHOP.EXE", "SHOP.ORD", "SHOP.CFG", "INVOICE.TXT"};
    for (const Case& c : cases) {
        for (const char* step : {"replacement written", "replacement named"}) {
            SCOPED_TRACE(std::string(c.file) + " at " + step);
            const fs::path target = program_dir / c.file;
            zuvo_test::write_file(target, "old");
            pid_t pid = fork();
            if (pid == 0) {
                rt::set_current_directory(program_dir.string());
                set_step_hook([&](std::string_view at) {
                    if (at == step) raise(SIGKILL);
                });
                c.write();
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status));
            const std::string now = zuvo_test::read_file(target);
            EXPECT_TRUE(now == "old" || now.find(card) != std::string::npos) << now;

            reset_all();
            install_hooks();
            rt::set_current_directory(dir.str());
            ASSERT_EQ(catalog_main(), std::nullopt);
            reset_all();
            EXPECT_EQ(names_besides(program_dir, known), std::vector<std::string>{});
            for (const std::string& name : known) {
                if (name == c.file) continue;
                EXPECT_EQ(zuvo_test::read_file(program_dir / name).find(card), std::string::npos) << name;
            }
            fs::remove(target);
        }
    }
}

TEST_F(ShellTest, AKilledProductEntryStoreKeepsTheStoredProducts) {
    build_catalog();
    rt::set_current_directory(dir.str());
    const std::string file = (dir.path() / "SHOP.DBA").string();
    const std::vector<std::string> indexes{"SYSTEM", "Books-cnt", "Books-idx", "Kites-cnt", "Kites-idx"};
    // The kit's store of a Product Entry text: checked, then stored whole.
    const std::string text = ">Box kite $12.50 of two boxes\n>Delta $8\nA delta\n>Stunt kite $30\n";
    auto store = [text](const std::string& category) {
        return [text, category] {
            cs::set_file_location(cs::kInFile);
            if (!cs::open_catalog_db("SHOP")) _exit(3);
            cs::set_maximum_line_item_length(40);
            auto items = cs::check_product_text(text);
            if (!items) _exit(4);
            if (!cs::insert_product_records(category, *items)) _exit(5);
        };
    };
    for (const char* category : {"Books", "Kites"}) {
        SCOPED_TRACE(category);
        kill_at_every_step(file, indexes, store(category));
    }
    cs::set_file_location(cs::kInFile);
    ASSERT_TRUE(cs::open_catalog_db("SHOP"));
    EXPECT_EQ(cs::last_record_number("Books"), 2);
    cs::close_catalog_db();
}

}  // namespace
}  // namespace cp::test
