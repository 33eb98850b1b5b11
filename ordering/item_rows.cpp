/*
 * Turns product and order records into the texts of item rows, and reads a typed quantity back. A
 * row is built cell by cell: item_row_texts picks the fields and item_row_cells formats each
 * through item_field_text, which pads money with money_cell. Nothing here keeps state, and a value
 * that cannot be shown becomes an empty text or no result.
 */
#include "ordering/item_rows.h"

#include <algorithm>
#include <cmath>

#include "runtime/format.h"
#include "runtime/strings.h"
#include "toolkit/text/tokens.h"

namespace ord {

std::string right_aligned(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string aligned_columns(std::string_view left, std::size_t left_width, std::size_t gap, std::string_view right,
                            std::size_t right_width) {
    std::string out(left);
    if (right.size() <= right_width) {
        if (out.size() < left_width) out.append(left_width - out.size(), ' ');
        out.append(gap, ' ');
        out.append(right_width - right.size(), ' ');
    } else {
        // A right text too wide for its column takes room from the gap and from left's trailing
        // blanks, keeping the total width. With widths 10, 2 and 5, left "Tax" and 8 characters on
        // the right, the total is 17, so 6 blanks go between. With 16 on the right, "Tax" still
        // stays whole, one blank follows and the line grows to 20.
        const std::size_t width = left_width + gap + right_width;
        // Of left's own text, what stands in its width always stays.
        const std::size_t text = std::min(out.find_last_not_of(' ') + 1, left_width);  // npos + 1: 0
        const std::size_t room = std::max(width > right.size() ? width - right.size() - 1 : 0, text);
        if (out.size() > room) out.resize(room);
        out.append(width > right.size() + out.size() ? width - right.size() - out.size() : 1, ' ');
    }
    out.append(right);
    return out;
}

std::string money_cell(double amount, int width) {
    std::string m = money_text(amount);
    // An empty money text stays empty instead of becoming blanks, so item_detail_text and callers
    // can tell it from a padded amount.
    if (m.empty()) return m;
    return right_aligned(std::move(m), static_cast<std::size_t>(width));
}

std::string item_field_text(const rt::Field& value) {
    if (auto* i = std::get_if<rt::FieldInt>(&value); i && i->name == "qty")
        return rt::format_text("%4d", i->value);
    if (auto* s = std::get_if<rt::FieldText>(&value); s && s->name == "line") return s->value;
    if (auto* r = std::get_if<rt::FieldReal>(&value)) {
        if (r->name == "price") return money_cell(r->value, 10);
        if (r->name == "ext") return money_cell(r->value, 15);
    }
    // Type and name must both match; any other field still gives an empty cell, which keeps the
    // later cells in their columns.
    return {};
}

std::vector<std::string> item_row_cells(const std::vector<rt::Field>& fields) {
    std::vector<std::string> out;
    out.reserve(fields.size());
    for (const auto& f : fields) {
        if (auto* s = std::get_if<rt::FieldText>(&f); s && s->name == "desc") continue;
        out.push_back(item_field_text(f));
    }
    return out;
}

std::vector<std::string> item_row_texts(const std::vector<rt::Field>& product_fields,
                                        const std::optional<rt::TaggedRecord>& order) {
    // The quantity goes before the product's cells and the extended price after them. Without a
    // usable order both places are empty texts, so line, price and desc give four cells either
    // way.
    if (order && order->fields.size() == 3) {
        auto* q = std::get_if<rt::FieldInt>(&order->fields[1]);
        auto* e = std::get_if<rt::FieldReal>(&order->fields[2]);
        if (q && q->name == "qty" && e && e->name == "ext") {
            std::vector<rt::Field> all;
            all.reserve(product_fields.size() + 2);
            all.push_back(*q);
            all.insert(all.end(), product_fields.begin(), product_fields.end());
            all.push_back(*e);
            return item_row_cells(all);
        }
    }
    std::vector<std::string> out{std::string()};
    auto cells = item_row_cells(product_fields);
    out.insert(out.end(), cells.begin(), cells.end());
    out.emplace_back();
    return out;
}

std::string quantity_text(int quantity) { return quantity == 0 ? std::string() : rt::integer_to_text(quantity); }

std::optional<int> quantity_of_text(std::string_view text) {
    if (text.empty()) return 0;
    auto v = rt::text_to_integer(text);
    if (!v) return std::nullopt;
    // The result is narrowed to 16 bits: a parsed 40000 comes out as -25536.
    return static_cast<int>(static_cast<short>(*v));
}

std::string extended_text(double extended) {
    // Zero gives blanks of the same width as an amount's cell.
    if (extended == 0.0) return std::string(15, ' ');
    return money_cell(extended, 15);
}

std::optional<std::string> item_detail_text(const rt::TaggedRecord& product) {
    const auto& f = product.fields;
    if (f.size() != 3) return std::nullopt;
    auto* line = std::get_if<rt::FieldText>(&f[0]);
    auto* price = std::get_if<rt::FieldReal>(&f[1]);
    auto* desc = std::get_if<rt::FieldText>(&f[2]);
    if (!line || line->name != "line" || !price || price->name != "price" || !desc || desc->name != "desc")
        return std::nullopt;
    std::string money = money_text(price->value);
    if (money.empty()) return std::nullopt;
    return line->value + "\t\t" + money + "\n" + std::string(65, '\xCD') + "\n" + desc->value;
}

}  // namespace ord
