/*
 * Cuts a product text at its ">" tokens and turns each piece into a record of line, price and
 * description. The first bad item ends the check: the records read so far are dropped and one
 * error is queued. The queue and the line limit live in one static store shared by all calls, so
 * the limit must be set before a check, and errors stay queued until taken.
 */
#include "catalog_store/products/product_checker.h"

#include <string>

#include "runtime/strings.h"
#include "toolkit/text/menu_text.h"
#include "toolkit/text/tokens.h"

namespace cs {
namespace {

namespace code {
constexpr int no_item_start = 3001;
constexpr int no_price = 3002;
constexpr int line_too_long = 3003;
constexpr int bad_price = 3004;
}  // namespace code

struct Store {
    TextErrors errors;
    std::optional<int> limit;
};

Store& store() {
    static Store s;
    return s;
}

bool reject(int c, std::size_t pos) {
    store().errors.add(c, pos);
    return false;
}

// Reads one item: its text runs from the character after its ">" (at pos)
// up to the next ">" token or the end.
bool read_item(std::string_view item, std::size_t pos, std::vector<rt::TaggedRecord>& items) {
    auto dollar = tk::find_token(item, 0, "$");
    if (!dollar) return reject(code::no_price, pos);
    std::string_view line_text = item.substr(0, *dollar);
    auto line = tk::trim_nonblank(line_text);
    // An item without a line: the short description is what is missing.
    if (!line) return reject(code::line_too_long, pos);
    int limit = store().limit.value_or(0);
    // The sign test comes first, since a negative limit cast to size_t would become huge and let
    // every line pass. With a limit of 40, a trimmed line of 39 bytes passes and one of 40 fails.
    if (limit <= 0 || line->size() >= static_cast<std::size_t>(limit))
        return reject(code::line_too_long, pos + rt::first_token(line_text)->offset);
    std::size_t after = *dollar + 1;
    auto price_token = rt::first_token(item, after);
    // A "$" with nothing behind it: no price is shown.
    if (!price_token) return reject(code::no_price, pos);
    auto price = rt::text_to_real(item.substr(price_token->offset, price_token->length));
    // Written as a negated <= so that a NaN, which compares false with everything, is refused too.
    if (!price || !(*price <= kLargestPrice)) return reject(code::bad_price, pos + price_token->offset);
    rt::TaggedRecord r;
    r.fields.push_back(rt::FieldText{"line", std::move(*line)});
    r.fields.push_back(rt::FieldReal{"price", *price});
    // Kept untrimmed; empty when the price ends the item.
    r.fields.push_back(rt::FieldText{"desc", std::string(item.substr(price_token->end()))});
    items.push_back(std::move(r));
    return true;
}

}  // namespace

void set_maximum_line_item_length(int n) { store().limit = n; }

std::optional<std::vector<rt::TaggedRecord>> check_product_text(std::string_view text) {
    auto first = rt::first_token(text);
    if (!first || text[first->offset] != '>') {
        reject(code::no_item_start, 0);
        return std::nullopt;
    }
    std::vector<rt::TaggedRecord> items;
    std::size_t rest = first->end();
    while (rest < text.size()) {
        std::string_view tail = text.substr(rest);
        auto next = tk::find_token(tail, 0, ">");
        std::size_t length = next ? *next : tail.size();
        if (!read_item(tail.substr(0, length), rest, items)) return std::nullopt;
        // Steps over the ">" as well: in ">A $1>B $2" rest goes from 1 to 6, the "B". A text of
        // just ">" never enters the loop and gives an empty list, not an error.
        rest += next ? length + 1 : length;
    }
    return items;
}

std::optional<ProductError> next_product_error() { return store().errors.take(); }

}  // namespace cs
