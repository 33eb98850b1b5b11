#include "ordering/item_screen.h"

#include <cmath>

#include "catalog_program/catalog_data.h"
#include "catalog_program/objects.h"
#include "catalog_program/order_store.h"
#include "catalog_program/screens/input_field.h"
#include "catalog_program/screens/text_display.h"
#include "catalog_program/screens/title_panel.h"
#include "catalog_program/start_state.h"
#include "catalog_program/startup.h"
#include "ordering/item_rows.h"
#include "runtime/system.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/lists/record_list.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace ord {
namespace {

constexpr int kUp = 0x105, kDown = 0x106, kPgUp = 0x111, kPgDn = 0x112, kCtrlPgUp = 0x113, kCtrlPgDn = 0x114;
constexpr int kEnter = 0x0D, kEsc = 0x1B, kF1 = 0x150, kF2 = 0x141, kF3 = 0x13E;
constexpr int kErrNoItems = 1;
constexpr int kQtyWidth = 4;
const std::string kSubtotalLabel = "Subtotal for this category =";

struct Screen {
    std::vector<ProdSubtotal> subtotals;
    std::optional<ListState> state;
};

Screen& screen() {
    static Screen s;
    return s;
}

// A sum within half a cent of zero is kept as zero: no "-$0.00" and no
// residue once every item is cleared.
double settled(double amount) { return std::fabs(amount) < 0.005 ? 0.0 : amount; }

ProdSubtotal* first_subtotal(const std::string& category) {
    for (auto& e : screen().subtotals)
        if (e.category == category) return &e;
    return nullptr;
}

// Changes the category's subtotal by delta: its first entry is removed and
// the new amount added at the end.
void change_subtotal(const std::string& category, double delta) {
    ProdSubtotal* e = first_subtotal(category);
    if (!e) return;
    double amount = settled(e->amount + delta);
    screen().subtotals.erase(screen().subtotals.begin() + (e - screen().subtotals.data()));
    screen().subtotals.push_back({category, amount});
}

int list_height() {
    auto size = tk::record_list_size(kProductWindow);
    return size ? size->height : 0;
}

bool show_category_subtotal(const std::string& category) {
    auto amount = category_subtotal(category);
    if (!amount) return false;
    return tk::write_in_window(kTotalWindow, 63, 0, money_cell(*amount, 15));
}

void ensure_category_subtotal(const std::string& category) {
    if (first_subtotal(category))
        show_category_subtotal(category);
    else
        screen().subtotals.push_back({category, 0.0});
}

bool ensure_list_state(const std::string& category) {
    if (screen().state) return true;
    auto last = cp::category_item_count(category);
    if (!last || *last < 0) {
        tk::report_error(kErrNoItems);
        return false;
    }
    screen().state = ListState{category, *last, 0, 0};
    return true;
}

// The item's stored order; 0 and 0.0 without one.
cp::OrderEntry ordered_quantity(const std::string& category, int item) {
    auto record = cp::read_order_item(category, item);
    if (!record) return {item, 0, 0.0};
    return cp::order_entry(*record).value_or(cp::OrderEntry{item, 0, 0.0});
}

std::vector<std::string> row_of(const std::string& category, int item, const rt::TaggedRecord& product) {
    return item_row_texts(product.fields, cp::read_order_item(category, item));
}

bool write_item_row(const std::string& category, int item, int row) {
    auto product = cp::read_item(category, item);
    if (!product) return false;
    return tk::write_record_row(kProductWindow, row, row_of(category, item, *product));
}

bool load_item_page(const std::string& category, int first, int wanted) {
    auto page = cp::read_item_page(category, first, wanted);
    if (!page) return false;
    std::vector<tk::RowValues> rows;
    rows.reserve(page->records.size());
    for (std::size_t i = 0; i < page->records.size(); ++i)
        rows.push_back(row_of(category, first + static_cast<int>(i), page->records[i]));
    tk::activate_record_list(kProductWindow);
    tk::clear_record_list(kProductWindow);
    return tk::write_record_rows(kProductWindow, rows);
}

void start_quantity_entry(const std::string& category, int top, int item) {
    cp::OrderEntry q = ordered_quantity(category, item);
    tk::activate_record_list(kProductWindow);
    cp::edit_field(quantity_text(q.qty), item - top, 0, kQtyWidth);
}

std::optional<double> item_price(const std::string& category, int item) {
    auto product = cp::read_item(category, item);
    if (!product) return std::nullopt;
    return price_of_fields(product->fields);
}

// Stores the order record, or removes it for 0 and exactly 0.0. False when
// the order file did not take it (reported by the store).
bool set_order_entry(const std::string& category, int item, int quantity, double extended) {
    if (quantity == 0 && extended == 0.0) {
        if (cp::remove_item(category, item)) return true;
        return !cp::read_order_item(category, item);  // nothing was stored: nothing to remove
    }
    return cp::store_item(category, item, cp::order_record({item, quantity, extended}));
}

// Ends the field and stores what it held. Nothing when the text is not a
// quantity or the price cannot be read; else whether the file took it.
std::optional<bool> finish_quantity_entry(const std::string& category, int top, int item) {
    tk::activate_record_list(kProductWindow);
    auto text = cp::field_text();
    if (!text) return std::nullopt;
    auto quantity = quantity_of_text(*text);
    if (!quantity) return std::nullopt;
    auto price = item_price(category, item);
    if (!price) return std::nullopt;
    double extended = static_cast<double>(*quantity) * *price;
    tk::write_record_field(kProductWindow, "ext", item - top, extended_text(extended));
    return set_order_entry(category, item, *quantity, extended);
}

void drop_quantity_entry() {
    tk::activate_record_list(kProductWindow);
    cp::field_text();
}

}  // namespace

// The commit step of a row being left. The subtotal changes by what the
// order file holds after it less what it held before, so a store that fails
// (the file stays as it was) leaves the subtotal as it was too.
bool commit_item_quantity(const std::string& category, int top, int item) {
    if (!first_subtotal(category)) return false;
    const double before = ordered_quantity(category, item).ext;
    auto stored = finish_quantity_entry(category, top, item);
    const double after = ordered_quantity(category, item).ext;
    if (stored && !*stored) {
        // The row shows again what the file holds.
        tk::activate_record_list(kProductWindow);
        write_item_row(category, item, item - top);
    }
    change_subtotal(category, after - before);
    show_category_subtotal(category);
    return stored.value_or(false);
}

namespace {

void highlight_item_row(int top, int current, int attr) {
    tk::activate_record_list(kProductWindow);
    tk::highlight_record_row(kProductWindow, current - top, attr);
}

void reset_category_subtotal(const std::string& category, double amount) {
    set_category_subtotal(category, settled(amount));
}

// The sum of what the order file holds for the category; nothing when it
// cannot be read.
std::optional<double> stored_category_amount(const std::string& category) {
    auto entries = cp::ordered_entries(category);
    if (!entries) return std::nullopt;
    std::vector<double> amounts;
    for (const auto& e : *entries) amounts.push_back(e.ext);
    return cp::sum_reals(amounts);
}

void clear_category_order(const std::string& category, int top, int current, int rows) {
    bool cleared = cp::clear_category(category);
    drop_quantity_entry();
    if (cleared) {
        reset_category_subtotal(category, 0.0);
    } else if (auto held = stored_category_amount(category)) {
        // Nothing was there to clear, or the file kept the records.
        reset_category_subtotal(category, *held);
    }
    load_item_page(category, top, rows);
    show_category_subtotal(category);
    start_quantity_entry(category, top, current);
}

// Clears the whole order: the file is made empty in one step. When that
// fails the file keeps the order and the subtotals stay.
void clear_whole_order(const std::string& category, int top, int current, int rows) {
    const bool emptied = cp::clear_whole_order(cp::catalog_base_name());
    drop_quantity_entry();
    if (emptied) {
        screen().subtotals.clear();
        ensure_category_subtotal(category);
    }
    load_item_page(category, top, rows);
    show_category_subtotal(category);
    start_quantity_entry(category, top, current);
}

struct Move {
    int top, current;
};

Move move_in_item_list(int code, const std::string& category, int bottom, int last, int top, int current) {
    const int rows = bottom - top + 1;
    auto commit = [&] { commit_item_quantity(category, top, current); };
    auto start = [&](int t, int c) { start_quantity_entry(category, t, c); };
    auto load = [&](int first) { load_item_page(category, first, rows); };
    switch (code) {
        case kUp:
            if (top == 0 && current == 0) return {0, 0};
            if (current == top) {
                commit();
                tk::activate_record_list(kProductWindow);
                tk::scroll_record_list(-1);
                write_item_row(category, top - 1, 0);
                start(top - 1, top - 1);
                return {top - 1, top - 1};
            }
            commit();
            start(top, current - 1);
            return {top, current - 1};
        case kDown:
            if (current == last) return {top, last};
            if (current == bottom) {
                auto product = cp::read_item(category, bottom + 1);
                commit();
                tk::activate_record_list(kProductWindow);
                tk::scroll_record_list(1);
                if (product) tk::write_record_row(kProductWindow, rows - 1, row_of(category, bottom + 1, *product));
                start(top + 1, bottom + 1);
                return {top + 1, bottom + 1};
            }
            commit();
            start(top, current + 1);
            return {top, current + 1};
        case kPgUp:
            if (top == 0 && current == 0) return {0, 0};
            commit();
            if (current == top) {
                int first = top - rows >= 0 ? top - rows : 0;
                load(first);
                start(first, first);
                return {first, first};
            }
            start(top, top);
            return {top, top};
        case kPgDn:
            if (last == bottom && current == bottom) return {top, bottom};
            commit();
            if (current == bottom) {
                if (bottom + rows <= last) {
                    load(top + rows);
                    start(top + rows, bottom + rows);
                    return {top + rows, bottom + rows};
                }
                int first = top + last - bottom;
                load(first);
                start(first, last);
                return {first, last};
            }
            if (last < bottom) {
                start(top, last);
                return {top, last};
            }
            start(top, bottom);
            return {top, bottom};
        case kCtrlPgUp:
            commit();
            load(0);
            start(0, 0);
            return {0, 0};
        case kCtrlPgDn:
            if (last >= rows) {
                commit();
                load(last - rows + 1);
                start(last - rows + 1, last);
                return {last - rows + 1, last};
            }
            if (current == last) return {top, last};
            break;
        case kEnter:
            commit();
            start(top, current);
            return {top, current};
        case kF2:
            clear_category_order(category, top, current, rows);
            return {top, current};
        case kF3:
            clear_whole_order(category, top, current, rows);
            return {top, current};
        default:
            break;
    }
    tk::activate_record_list(kProductWindow);
    cp::field_key(code);
    return {top, current};
}

// The screen raises its own window for every step; an error dialog that a
// step opened goes back on top, where it takes the keys.
void keep_dialog_on_top() {
    if (cp::top_object() != cp::ObjectKind::error) return;
    if (auto code = cp::last_reported_error()) tk::activate_window(tk::dialog_kind_for(*code));
}

void close_item_list() {
    cp::remove_object(cp::ObjectKind::product);
    ListState s = *screen().state;
    screen().state.reset();
    commit_item_quantity(s.category, s.top, s.current);
    rt::show_cursor(false);
    tk::close_record_list(kProductWindow);
    tk::close_window(kTotalWindow);
    cp::show_subtotal(order_subtotal());
    tk::redisplay_main_menu();
    cp::show_instruction_beneath();
}

}  // namespace

bool open_item_windows(int col, int row, int height) {
    std::string title = "Qty" + std::string(1, '\xC4') + "Description" + std::string(35, '\xC4') + "Price" +
                        std::string(14, '\xC4') + "Extended";
    const std::vector<tk::FieldDescription> fields = {{"qty", 0, 4}, {"line", 5, 40}, {"price", 46, 10}, {"ext", 63, 15}};
    const std::vector<tk::BarField> spans = {{0, 4}, {5, 73}};
    if (!tk::define_record_list(kProductWindow, col, row, 80, height, title, 1, "\xDA\xBF\xC3\xB4\xC4\xB3",
                                tk::kMenuColours, fields, spans))
        return false;
    tk::define_window(kTotalWindow, 80, 3, "\xC3\xB4\xC0\xD9\xC4\xB3", "", 255, tk::kMenuColours);
    return true;
}

bool run_item_list(const std::string& category) {
    rt::show_cursor(true);
    const int h = list_height();
    if (!ensure_list_state(category)) {
        rt::show_cursor(false);
        return false;
    }
    cp::push_object(cp::ObjectKind::product);
    tk::open_window(kTotalWindow, 0, h - 1);
    tk::write_in_window(kTotalWindow, 0, 0, category);
    tk::write_in_window(kTotalWindow, 30, 0, kSubtotalLabel);
    tk::open_record_list(kProductWindow);
    ensure_category_subtotal(category);
    load_item_page(category, 0, h - 2);
    cp::show_instruction(cp::ScreenContext::product);
    auto colours = tk::get_menu_colors(tk::kMenuColours);
    highlight_item_row(0, 0, colours ? colours->bar : 0x70);
    start_quantity_entry(category, 0, 0);
    keep_dialog_on_top();
    return true;
}

bool item_list_key(int code) {
    if (!screen().state) return false;
    if (code == kF1) {
        const ListState& s = *screen().state;
        auto product = cp::read_item(s.category, s.current);
        if (!product) return true;
        if (auto text = item_detail_text(*product)) cp::show_display_text(*text);
        return true;
    }
    if (code == kEsc) {
        close_item_list();
        return true;
    }
    auto colours = tk::get_menu_colors(tk::kMenuColours);
    const int screen_attr = colours ? colours->screen : 0x07;
    const int bar_attr = colours ? colours->bar : 0x70;
    ListState s = *screen().state;
    screen().state.reset();
    const int bottom = s.top + list_height() - 3;
    highlight_item_row(s.top, s.current, screen_attr);
    Move m = move_in_item_list(code, s.category, bottom, s.last, s.top, s.current);
    highlight_item_row(m.top, m.current, bar_attr);
    screen().state = ListState{s.category, s.last, m.top, m.current};
    keep_dialog_on_top();
    return true;
}

void set_category_subtotal(const std::string& category, double amount) {
    std::erase_if(screen().subtotals, [&](const ProdSubtotal& e) { return e.category == category; });
    screen().subtotals.push_back({category, amount});
}

double order_subtotal() {
    std::vector<double> amounts;
    amounts.reserve(screen().subtotals.size());
    for (const auto& e : screen().subtotals) amounts.push_back(e.amount);
    return settled(cp::sum_reals(amounts));
}

std::optional<double> category_subtotal(const std::string& category) {
    if (const ProdSubtotal* e = first_subtotal(category)) return e->amount;
    return std::nullopt;
}

const std::vector<ProdSubtotal>& prod_subtotals() { return screen().subtotals; }

std::optional<ListState> list_state() { return screen().state; }

void reset_item_screen() { screen() = Screen{}; }

}  // namespace ord
