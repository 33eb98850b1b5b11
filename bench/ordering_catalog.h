// A catalog for the ordering benchmarks: built by the kit's builder into a
// temporary directory, opened by the catalog program's start-up on the
// headless screen, with an order of every item of every category.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog_program/catalog_data.h"
#include "catalog_program/order_store.h"
#include "catalog_program/startup.h"
#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "ordering/item_screen.h"
#include "ordering/link.h"
#include "runtime/database.h"
#include "runtime/files.h"
#include "runtime/headless.h"
#include "tests/support/temp_dir.h"
#include "toolkit/program_hooks.h"
#include "toolkit/reset.h"

namespace ord_bench {

// Builds a whole shop from a map of category names to item counts, then starts the catalog program
// on the result, so that a benchmark begins with an open catalog. Each setup step goes through
// require, which throws with a short label when the step fails, so a half-made catalog is never
// measured. The constructor does the kit's work first and the program's start-up second; order_all
// can follow only after that, since it writes to the order store.
inline void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// Categories of `items` products each ("Item n", price n + 0.99).
struct BenchCatalog {
    zuvo_test::TempDir dir;
    std::string program_dir;

    // State left by an earlier catalog is reset first. The working directory moves before any file
    // is made, because the kit's calls name their files without a path.
    explicit BenchCatalog(const std::map<std::string, int>& categories) {
        cp::reset_order_store();
        cp::reset_catalog_data();
        rt::set_current_directory(dir.str());
        rt::start_headless();
        tk::reset_toolkit();
        zuvo_test::write_file(dir.path() / "ZUVO.PRG", "program");
        cs::set_file_location(cs::kInFile);
        require(cs::create_catalog_db("SHOP"), "create");
        cs::set_catalog_setting("Title", "Bench\n");
        cs::set_catalog_setting("News", "News\n");
        cs::set_catalog_setting("Letter Head", "Bench Shop\n1 Main St.\n");
        cs::set_catalog_setting("Payment", "VISA\nCheck\n");
        cs::set_catalog_setting("Footer", "Thank you.\n");
        cs::set_catalog_setting("Tax", "STATE: 4 % ON PRODUCT IN CA\n");
        cs::set_catalog_setting("Shipping", "UPS: $ 4.50, 1 % ON PRODUCT TO CA\n");
        std::string names;
        for (const auto& [category, count] : categories) {
            names += category + "\n";
            std::vector<rt::TaggedRecord> records;
            for (int i = 0; i < count; ++i)
                records.push_back({{rt::FieldText{"line", "Item " + std::to_string(i)},
                                    rt::FieldReal{"price", i + 0.99}, rt::FieldText{"desc", "About it"}}});
            require(cs::insert_product_records(category, records).has_value(), "products");
        }
        cs::set_catalog_setting("Categories", names);
        require(cs::make_catalog("OUT"), "build");
        // The kit's store is closed and reset before the program starts on the built copy in OUT.
        cs::close_catalog_db();
        cs::reset_catalog_store();
        program_dir = (dir.path() / "OUT").string();
        rt::set_program_path(program_dir + "/SHOP.EXE");
        cp::install_catalog_hooks();
        ord::install_ordering_link();
        // The hooks and the ordering link are installed before this call. A result that tests true
        // means the start-up failed.
        auto failed = cp::catalog_main();
        require(!failed, "start-up");
    }

    // Orders every item of the categories, in one transaction.
    void order_all(const std::map<std::string, int>& categories) {
        // Each item is ordered twice at its price of i + 0.99, so item 3 gets the amount 7.98. If
        // a store fails, require throws and the commit is not reached.
        rt::db::Transaction t(rt::db::Selector::quantity);
        for (const auto& [category, count] : categories)
            for (int i = 0; i < count; ++i)
                require(cp::store_item(category, i, cp::order_record({i, 2, 2 * (i + 0.99)})), "order");
        t.commit();
    }
};

}  // namespace ord_bench
