// Shared set-up of the shell's tests: a catalog that the kit's builder
// wrote into a temporary directory, the program placed beside it as
// SHOP.EXE, a headless screen, the catalog program's hooks and a stand-in
// for the ordering link.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalog_program/catalog_data.h"
#include "catalog_program/objects.h"
#include "catalog_program/order_store.h"
#include "catalog_program/ordering_link.h"
#include "catalog_program/screens/card_window.h"
#include "catalog_program/screens/customer_form.h"
#include "catalog_program/screens/input_field.h"
#include "catalog_program/screens/text_display.h"
#include "catalog_program/settings_store.h"
#include "catalog_program/start_state.h"
#include "catalog_program/startup.h"
#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "runtime/files.h"
#include "runtime/headless.h"
#include "runtime/terms.h"
#include "tests/support/temp_dir.h"
#include "toolkit/program_hooks.h"
#include "toolkit/reset.h"

namespace cp::test {

// The field order line, price, desc is the record's layout, and desc is derived from the line, so
// product("Pear", 2.5) carries "About Pear", the text the reader tests expect back.
inline rt::TaggedRecord product(const std::string& line, double price) {
    return {{rt::FieldText{"line", line}, rt::FieldReal{"price", price}, rt::FieldText{"desc", "About " + line}}};
}

// What build_catalog writes. The map hands the categories over in byte order, and an item's place
// in its vector becomes its item number, counted from 0. An empty shipping or tax text, or a false
// footer, leaves that section out of the catalog.
struct CatalogContents {
    std::map<std::string, std::vector<std::pair<std::string, double>>> categories;
    std::string shipping = "UPS: $4.50 TO CA;\nAIR: $12 TO CA;\n";
    std::string tax;
    bool footer = false;
};

// Games has 13 items, numbers 0 to 12, so that one-digit and two-digit item keys occur side by
// side. Its prices equal the item numbers.
inline CatalogContents default_catalog() {
    CatalogContents contents;
    contents.categories["Books"] = {{"Pear", 2.5}, {"Fig", 1.25}, {"Plum", 4.0}};
    contents.categories["Toys"] = {{"Kite", 10.0}};
    std::vector<std::pair<std::string, double>> many;
    for (int i = 0; i < 13; ++i) many.push_back({"Game " + std::to_string(i), i});
    contents.categories["Games"] = many;
    return contents;
}

class ShellTest : public ::testing::Test {
protected:
    // The working directory belongs to the whole process, so the old one is remembered before the
    // move into the temporary directory.
    void SetUp() override {
        old_dir_ = rt::current_directory();
        rt::set_current_directory(dir.str());
        keys = &rt::start_headless();
        tk::reset_toolkit();
        tk::install_program_hooks({});
        reset_all();
    }

    // Runs before the member dir is destroyed, so the state is reset and the process has left the
    // temporary directory by then.
    void TearDown() override {
        reset_all();
        cs::reset_catalog_store();
        rt::set_program_path("");
        rt::set_current_directory(old_dir_);
    }

    // Clears the program's state in memory and deletes no file. Tests also call it between two
    // starts, followed by install_hooks, to play a fresh run over the same SHOP.DAT and SHOP.ORD.
    void reset_all() {
        reset_order_store();
        reset_catalog_data();
        reset_objects();
        reset_start_state();
        clear_settings_store();
        reset_text_display();
        reset_input_field();
        reset_customer_form();
        reset_card_window();
    }

    // The kit builds <out>/SHOP.DAT and SHOP.EXE from a catalog SHOP.DBA.
    void build_catalog(const CatalogContents& contents = default_catalog(), const std::string& out = "OUT") {
        zuvo_test::write_file(dir.path() / "ZUVO.PRG", "program");
        cs::set_file_location(cs::kInFile);
        // A failed ASSERT_ macro returns from the enclosing function, which therefore must return
        // void. The result is passed on through program_dir instead.
        ASSERT_TRUE(cs::create_catalog_db("SHOP"));
        ASSERT_TRUE(cs::set_catalog_setting("Title", "The Shop\n"));
        ASSERT_TRUE(cs::set_catalog_setting("News", "New books\nevery week.\n"));
        ASSERT_TRUE(cs::set_catalog_setting("Letter Head", "The Shop\n1 Main St.\n"));
        ASSERT_TRUE(cs::set_catalog_setting("Payment", "VISA\nCheck\n"));
        if (contents.footer) {
            ASSERT_TRUE(cs::set_catalog_setting("Footer", "Thanks.\n"));
        }
        if (!contents.shipping.empty()) {
            ASSERT_TRUE(cs::set_catalog_setting("Shipping", contents.shipping));
        }
        if (!contents.tax.empty()) {
            ASSERT_TRUE(cs::set_catalog_setting("Tax", contents.tax));
        }
        std::string text;
        for (const auto& [category, items] : contents.categories) {
            text += category + "\n";
            std::vector<rt::TaggedRecord> records;
            for (const auto& [line, price] : items) records.push_back(product(line, price));
            if (!records.empty()) {
                ASSERT_TRUE(cs::insert_product_records(category, records));
            }
        }
        // Written after the loop because the loop collects the names: the default catalog gives
        // "Books\nGames\nToys\n". A category without items is listed too, though no records are
        // inserted for it.
        ASSERT_TRUE(cs::set_catalog_setting("Categories", text));
        ASSERT_TRUE(cs::make_catalog(out));
        // The builder lets go of its database before the program under test opens the catalog made
        // from it.
        cs::close_catalog_db();
        cs::reset_catalog_store();
        program_dir = dir.path() / out;
        rt::set_program_path((program_dir / "SHOP.EXE").string());
        install_hooks();
    }

    // The catalog program's hooks, with the reported errors recorded.
    void install_hooks() {
        // The reset and the fresh install come first so that the error_text read below is the
        // program's own and not a recorder left by an earlier call.
        tk::reset_toolkit();
        install_catalog_hooks();
        tk::ProgramHooks h = tk::program_hooks();
        // The old function is copied out before the member is replaced; the recorder calls this
        // copy and passes its text on unchanged.
        auto text = h.error_text;
        h.error_text = [this, text](int code) {
            reported_.push_back(code);
            return text(code);
        };
        tk::install_program_hooks(h);
        OrderingLink link;
        link.open_item_windows = [](int, int, int) { return true; };
        link.set_category_subtotal = [this](const std::string& c, double a) { subtotals[c] = a; };
        link.order_subtotal = [this] {
            double sum = 0;
            for (const auto& [c, a] : subtotals) sum += a;
            return sum;
        };
        // Code 0 plays the key that fails, which lets a test see what happens to the rest of a
        // queued list.
        link.item_list_key = [this](int code) {
            routed.push_back(code);
            return code != 0;
        };
        link.invoice_text = [this]() -> std::optional<std::string> { return invoice; };
        install_ordering_link(link);
    }

    // Opens the catalog in the program's directory, as the start-up does.
    void open_in_program_dir() {
        rt::set_current_directory(program_dir.string());
        set_catalog_location(kInFile);
        ASSERT_TRUE(open_catalog("SHOP"));
    }

    // Hands over the codes recorded since the last call and empties the record, so a check for an
    // empty result covers just the steps since then.
    std::vector<int> reported() {
        std::vector<int> out;
        out.swap(reported_);
        return out;
    }

    std::string in_program_dir(const std::string& name) const { return (program_dir / name).string(); }

    zuvo_test::TempDir dir;
    std::filesystem::path program_dir;
    rt::HeadlessBackend* keys = nullptr;
    std::map<std::string, double> subtotals;
    std::vector<int> routed;
    // The tab and form feed must pass through to the output unchanged while each line end becomes
    // CR LF. A test resets this to nullopt to play an order without an invoice.
    std::optional<std::string> invoice = "Invoice\n\tline\n\fpage 2\n";

private:
    std::string old_dir_;
    std::vector<int> reported_;
};

}  // namespace cp::test
