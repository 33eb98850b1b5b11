// The catalog data reader on any <name>.DAT: the file opens or fails with a
// reported error, and everything it lets the program read is read; no
// crash, no hang, no leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "catalog_program/catalog_data.h"
#include "fuzz/catalog_program_files.h"
#include "runtime/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cp;
    fuzz::InTempDir here;
    fuzz::write_file("FUZZ.DAT", data, size);
    set_catalog_location(kInFile);
    if (open_catalog("FUZZ")) {
        if (catalog_open_error()) std::abort();
        for (const auto& category : categories()) {
            const int last = category_item_count(category).value_or(-2);
            if (last < -1) std::abort();
            std::vector<int> items;
            for (int item = 0; item <= last && item < 64; ++item) {
                read_product(category, item);
                items.push_back(item);
            }
            items.push_back(last + 1);
            // An item of the category is a product, or the file is damaged.
            std::vector<std::optional<ShownItem>> prices;
            if (!rt::trap([&] { prices = shown_items(category, items); })) {
                for (std::size_t i = 0; i + 1 < items.size(); ++i)
                    if (!prices[i]) std::abort();
                if (prices.back()) std::abort();
            }
            rt::trap([&] { catalog_lines(category); });
            read_item(category, last + 1);
            if (auto page = read_item_page(category, 0, 20))
                if (page->count < 0 || page->records.size() != static_cast<std::size_t>(page->count)) std::abort();
        }
        for (const char* key : {"Title", "News", "Payment", "Letter Head", "Footer"}) system_text(key);
        compiled_script("Tax");
        compiled_script("Shipping");
        catalog_date();
        close_catalog();
    } else if (!catalog_open_error()) {
        std::abort();
    }
    reset_catalog_data();
    return 0;
}
