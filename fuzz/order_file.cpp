// The order store on any <name>.ORD, as the catalog program's start-up
// meets it: the file opens or fails, the order is checked against a catalog
// the kit built, then listed and read, and more quantities are stored; no
// crash, no hang, no leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "catalog_program/catalog_data.h"
#include "catalog_program/order_store.h"
#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "fuzz/catalog_program_files.h"

namespace {

rt::TaggedRecord product(const std::string& line, double price) {
    return {{rt::FieldText{"line", line}, rt::FieldReal{"price", price}, rt::FieldText{"desc", ""}}};
}

// OUT/SHOP.DAT with the categories Books (3 items) and Toys (1).
void build_shop_catalog() {
    std::ofstream("ZUVO.PRG") << "program";
    cs::set_file_location(cs::kInFile);
    bool built = cs::create_catalog_db("SHOP");
    for (const char* key : {"Title", "News", "Letter Head", "Payment"})
        built = built && cs::set_catalog_setting(key, "Shop\n");
    built = built && cs::insert_product_records("Books", {product("Pear", 2.5), product("Fig", 1), product("Plum", 4)});
    built = built && cs::insert_product_records("Toys", {product("Kite", 10)});
    built = built && cs::set_catalog_setting("Categories", "Books\nToys\n") && cs::make_catalog("OUT");
    cs::close_catalog_db();
    cs::reset_catalog_store();
    if (!built) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cp;
    fuzz::InTempDir here;
    if (here.first()) build_shop_catalog();
    // The catalog opened as at start-up, in its directory.
    rt::set_current_directory("OUT");
    set_catalog_location(kInFile);
    if (!open_catalog("SHOP")) std::abort();
    fuzz::write_file("SHOP.ORD", data, size);
    if (open_existing_order_file("SHOP")) {
        if (auto kept = reconcile_order()) {
            for (const auto& c : *kept)
                if (c.category != "Books" && c.category != "Toys") std::abort();
        }
        if (auto names = ordered_categories())
            for (const auto& category : *names) {
                if (auto entries = ordered_entries(category))
                    for (const auto& e : *entries) read_order_item(category, e.item);
            }
        // A commit after the check, from the sums it left.
        commit_order_entry("Books", 2, order_record({2, 3, 12.0}));
        commit_order_entry("Books", 2, std::nullopt);
        store_item("Books", 1, order_record({1, 2, 2.0}));
        remove_item("Toys", 0);
        close_order_file();
    } else if (!order_open_error()) {
        std::abort();
    }
    reset_order_store();
    reset_catalog_data();
    return 0;
}
