#include "ordering/item_screen.h"

#include <algorithm>

#include "catalog_program/catalog_data.h"
#include "catalog_program/exact_sum.h"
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
    // The quantity the order file holds for the row the field is on, as
    // read when the field started or stored since; nothing for a record of
    // another shape, which a commit always replaces.
    std::optional<int> stored_qty;
    // Esc could not store the row's quantity: the next Esc, unless another
    // key comes first, closes the screen all the same.
    bool esc_failed = false;
};

Screen& screen() {
    static Screen s;
    return s;
}

ProdSubtotal* first_subtotal(const std::string& category) {
    for (auto& e : screen().subtotals)
        if (e.category == category) return &e;
    return nullptr;
}

int list_height() {
    auto size = tk::record_list_size(kProductWindow);
    return size ? size->height : 0;
}

// The one row of "total": the category's name at column 0, the label at
// column 30 and the amount right-aligned in columns 63 to 77. An amount too
// long for its cell moves left as far as it needs and the label with it,
// one blank before the amount; the name gives way first, then the label.
// An amount longer than the row is fitted beside the label as the item rows
// fit theirs, never cut into another number.
std::string totals_row(const std::string& category, const std::string& whole) {
    constexpr std::size_t kInside = 78, kLabelAt = 30, kAmountCell = 15;
    const std::size_t beside_label = kInside - kSubtotalLabel.size() - 1;
    const std::string amount = whole.size() <= kInside ? whole
                                                      : tk::fitted_number(whole, beside_label)
                                                            .value_or(std::string(beside_label, '*'));
    std::string row(kInside, ' ');
    const std::size_t shown = std::min(amount.size(), kInside);
    const std::size_t amount_at = kInside - std::max(shown, kAmountCell);
    const std::size_t label_at =
        std::min(kLabelAt, amount_at > kSubtotalLabel.size() ? amount_at - kSubtotalLabel.size() - 1 : 0);
    row.replace(0, std::min(category.size(), label_at), category, 0, label_at);
    row.replace(label_at, std::min(kSubtotalLabel.size(), kInside - label_at), kSubtotalLabel, 0,
                kInside - label_at);
    row.replace(kInside - shown, shown, amount, amount.size() - shown, shown);
    return row;
}

bool show_category_subtotal(const std::string& category) {
    auto amount = category_subtotal(category);
    if (!amount) return false;
    return tk::write_in_window(kTotalWindow, 0, 0, totals_row(category, money_text(*amount)));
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

using OrderRecord = std::optional<rt::TaggedRecord>;

// The products of a run of items and what the order file holds for each.
struct Page {
    int first = 0;
    std::vector<rt::TaggedRecord> products;
    std::vector<OrderRecord> orders;  // one per product

    OrderRecord order_of(int item) const {
        const int i = item - first;
        if (i < 0 || i >= static_cast<int>(orders.size())) return std::nullopt;
        return orders[static_cast<std::size_t>(i)];
    }
};

// Reads the items first .. first + wanted - 1 that exist, and their orders.
// Nothing when the catalog or the order file cannot be read (reported): a
// row is never drawn without the quantity the file holds for it, nor a page
// with a damaged item. Without `read_orders` the items hold no order (the
// category was just cleared).
std::optional<Page> read_page(const std::string& category, int first, int wanted, bool read_orders = true) {
    Page page{first, {}, {}};
    auto products = cp::read_item_page(category, first, wanted);
    if (!products) return std::nullopt;
    page.products = std::move(products->records);
    const int count = static_cast<int>(page.products.size());
    if (!read_orders) {
        page.orders.resize(page.products.size());
        return page;
    }
    auto orders = cp::read_order_items(category, first, count);
    if (!orders) return std::nullopt;
    page.orders = std::move(*orders);
    return page;
}

std::vector<std::string> row_of(const Page& page, std::size_t i) {
    return item_row_texts(page.products[i].fields, page.orders[i]);
}

// Clears the list and writes the page's rows from the first row.
void draw_page(const Page& page) {
    std::vector<tk::RowValues> rows;
    rows.reserve(page.products.size());
    for (std::size_t i = 0; i < page.products.size(); ++i) rows.push_back(row_of(page, i));
    tk::activate_record_list(kProductWindow);
    tk::clear_record_list(kProductWindow);
    tk::write_record_rows(kProductWindow, rows);
}

// The quantity field on the row of the item, holding text.
void start_field(int top, int item, const std::string& text) {
    tk::activate_record_list(kProductWindow);
    cp::edit_field(text, item - top, 0, kQtyWidth);
}

// The field on the item's row holding the quantity the order gives (empty
// without one).
void start_quantity_entry(int top, int item, const OrderRecord& order) {
    std::optional<int> stored = 0;
    if (order) {
        auto entry = cp::order_entry(*order);
        stored = entry ? std::optional<int>(entry->qty) : std::nullopt;
    }
    screen().stored_qty = stored;
    start_field(top, item, quantity_text(stored.value_or(0)));
}

struct PricedItem {
    double price = 0.0;
    std::optional<std::string> line;  // what the customer sees of the item
};

std::optional<PricedItem> item_price(const std::string& category, int item) {
    auto product = cp::read_product(category, item);
    if (!product) return std::nullopt;
    return PricedItem{product->price, std::move(product->line)};
}

void drop_quantity_entry() {
    tk::activate_record_list(kProductWindow);
    cp::field_text();
}

}  // namespace

// The commit step of a row being left. What the field holds is stored (or
// the item's record removed), and the category's subtotal becomes the sum
// of what the order file then holds, the one a start-up on it gives. A
// quantity the file already holds needs no store. When nothing can be
// stored the file, the amount cell and the subtotal stay as they were, and
// the field holds the typed text again, to be stored when the row is left
// again (a lock goes away); when another program's file has taken the
// order file's place nothing can ever be stored there, and the field holds
// the quantity last stored, so that every key works again.
bool commit_item_quantity(const std::string& category, int top, int item) {
    tk::activate_record_list(kProductWindow);
    auto text = cp::field_text();
    if (!text) return false;
    auto quantity = quantity_of_text(*text);
    auto price = quantity ? item_price(category, item) : std::nullopt;
    if (!quantity || !price) {
        start_field(top, item, *text);
        return false;
    }
    const double extended = static_cast<double>(*quantity) * price->price;
    if (screen().stored_qty != *quantity) {
        OrderRecord record;
        if (*quantity != 0 || extended != 0.0) record = cp::order_record({item, *quantity, extended});
        auto subtotal = cp::commit_order_entry(category, item, record, price->line);
        if (!subtotal) {
            start_field(top, item,
                        cp::last_store_replaced() ? quantity_text(screen().stored_qty.value_or(0)) : *text);
            return false;
        }
        screen().stored_qty = *quantity;
        set_category_subtotal(category, *subtotal);
    }
    tk::activate_record_list(kProductWindow);
    tk::write_record_field(kProductWindow, "ext", item - top, extended_text(extended));
    show_category_subtotal(category);
    return true;
}

namespace {

void highlight_item_row(int top, int current, int attr) {
    tk::activate_record_list(kProductWindow);
    tk::highlight_record_row(kProductWindow, current - top, attr);
}

struct Move {
    int top, current;
};

// What a move draws besides the new highlight.
enum class Redraw {
    none,
    scroll_down,  // Up on the first row: the rows move down, the new first row is written
    scroll_up,    // Down on the last row: the rows move up, the new last row is written
    page,         // the page from the new first item
};

// Leaves the current row for another place: the row is committed, then
// what the new place shows is read and drawn. When the row's quantity
// cannot be stored, or the order file cannot be read for the new place
// (reported), the highlight stays and the field holds what it held.
Move go(const std::string& category, Move from, Move to, Redraw redraw, int rows) {
    if (!commit_item_quantity(category, from.top, from.current)) return from;
    auto stay = [&] {
        start_field(from.top, from.current, quantity_text(screen().stored_qty.value_or(0)));
        return from;
    };
    OrderRecord order;
    if (redraw == Redraw::page) {
        auto page = read_page(category, to.top, rows);
        if (!page) return stay();
        draw_page(*page);
        order = page->order_of(to.current);
    } else if (redraw == Redraw::none) {
        auto orders = cp::read_order_items(category, to.current, 1);
        if (!orders) return stay();
        order = orders->front();
    } else {
        // The row that comes into view is the new current one.
        auto page = read_page(category, to.current, 1);
        if (!page) return stay();
        tk::activate_record_list(kProductWindow);
        tk::scroll_record_list(redraw == Redraw::scroll_up ? 1 : -1);
        if (!page->products.empty()) tk::write_record_row(kProductWindow, to.current - to.top, row_of(*page, 0));
        order = page->order_of(to.current);
    }
    start_quantity_entry(to.top, to.current, order);
    return to;
}

// Draws the page from top again, every item without an order, and starts
// an empty field on the current row.
void show_cleared_page(const std::string& category, int top, int current, int rows) {
    if (auto page = read_page(category, top, rows, false)) draw_page(*page);
    show_category_subtotal(category);
    start_quantity_entry(top, current, std::nullopt);
}

// F2. When the order file cannot be cleared (reported) nothing changes:
// the field keeps what was typed.
void clear_category_order(const std::string& category, int top, int current, int rows) {
    double amount = 0.0;
    switch (cp::clear_category(category)) {
        case cp::Cleared::failed: return;
        case cp::Cleared::cleared: break;
        case cp::Cleared::nothing:
            // Nothing was there to clear through the index; the records the
            // start-up would sum are summed here.
            if (auto subtotal = cp::ordered_subtotal(category)) amount = *subtotal;
            break;
    }
    drop_quantity_entry();
    set_category_subtotal(category, amount);
    show_cleared_page(category, top, current, rows);
}

// F3: the file is made empty in one step and stays held. When that fails
// (reported: another program's lock, a full disk) the file keeps the order
// and nothing changes; when no file can be had at all, no order is held.
void clear_whole_order(const std::string& category, int top, int current, int rows) {
    if (!cp::clear_whole_order(cp::catalog_base_name()) && cp::order_file_open()) return;
    drop_quantity_entry();
    screen().subtotals.clear();
    ensure_category_subtotal(category);
    show_cleared_page(category, top, current, rows);
}

Move move_in_item_list(int code, const std::string& category, int bottom, int last, int top, int current) {
    const int rows = bottom - top + 1;
    const Move from{top, current};
    auto to = [&](int t, int c, Redraw redraw = Redraw::none) { return go(category, from, {t, c}, redraw, rows); };
    switch (code) {
        case kUp:
            if (top == 0 && current == 0) return from;
            if (current == top) return to(top - 1, top - 1, Redraw::scroll_down);
            return to(top, current - 1);
        case kDown:
            if (current == last) return {top, last};
            if (current == bottom) return to(top + 1, bottom + 1, Redraw::scroll_up);
            return to(top, current + 1);
        case kPgUp:
            if (top == 0 && current == 0) return from;
            if (current == top) {
                const int first = top - rows >= 0 ? top - rows : 0;
                return to(first, first, Redraw::page);
            }
            return to(top, top);
        case kPgDn:
            if (last == bottom && current == bottom) return from;
            if (current == bottom) {
                if (bottom + rows <= last) return to(top + rows, bottom + rows, Redraw::page);
                return to(top + last - bottom, last, Redraw::page);
            }
            if (last < bottom) return to(top, last);
            return to(top, bottom);
        case kCtrlPgUp:
            return to(0, 0, Redraw::page);
        case kCtrlPgDn:
            if (last >= rows) return to(last - rows + 1, last, Redraw::page);
            if (current == last) return from;
            break;
        case kEnter:
            return to(top, current);
        case kF2:
            clear_category_order(category, top, current, rows);
            return from;
        case kF3:
            clear_whole_order(category, top, current, rows);
            return from;
        default:
            break;
    }
    tk::activate_record_list(kProductWindow);
    cp::field_key(code);
    return from;
}

// Esc. A row whose quantity cannot be stored keeps the screen open once,
// the typed quantity in its field, so that nothing typed is lost unseen; a
// second Esc tries again and closes the screen whatever comes of it.
void close_item_list() {
    const ListState s = *screen().state;
    if (!commit_item_quantity(s.category, s.top, s.current)) {
        if (!screen().esc_failed) {
            screen().esc_failed = true;
            return;
        }
        drop_quantity_entry();
    }
    screen().esc_failed = false;
    cp::remove_object(cp::ObjectKind::product);
    screen().state.reset();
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
    // What the first page shows is read before anything opens.
    auto page = read_page(category, 0, h - 2);
    if (!page) {
        screen().state.reset();
        rt::show_cursor(false);
        return false;
    }
    cp::push_object(cp::ObjectKind::product);
    tk::open_window(kTotalWindow, 0, h - 1);
    tk::write_in_window(kTotalWindow, 0, 0, totals_row(category, ""));
    tk::open_record_list(kProductWindow);
    ensure_category_subtotal(category);
    draw_page(*page);
    cp::show_instruction(cp::ScreenContext::product);
    auto colours = tk::get_menu_colors(tk::kMenuColours);
    highlight_item_row(0, 0, colours ? colours->bar : 0x70);
    start_quantity_entry(0, 0, page->order_of(0));
    // The screen raises its own window for every step; an error dialog
    // that a step opened goes back on top, where it takes the keys.
    tk::raise_newest_error_dialog();
    return true;
}

bool item_list_key(int code) {
    if (!screen().state) return false;
    if (code != kEsc) screen().esc_failed = false;
    if (code == kF1) {
        const ListState& s = *screen().state;
        auto product = cp::read_item(s.category, s.current);
        if (!product) return true;
        if (auto text = item_detail_text(*product)) cp::show_display_text(*text);
        return true;
    }
    if (code == kEsc) {
        close_item_list();
        tk::raise_newest_error_dialog();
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
    tk::raise_newest_error_dialog();
    return true;
}

void set_category_subtotal(const std::string& category, double amount) {
    std::erase_if(screen().subtotals, [&](const ProdSubtotal& e) { return e.category == category; });
    screen().subtotals.push_back({category, amount});
}

// The exact sum of the category subtotals, rounded once: the same whatever
// order the commits left the entries in, and so the one a start-up on the
// same order file gives.
double order_subtotal() {
    cp::ExactSum sum;
    for (const auto& e : screen().subtotals) sum.add(e.amount);
    return sum.value();
}

std::optional<double> category_subtotal(const std::string& category) {
    if (const ProdSubtotal* e = first_subtotal(category)) return e->amount;
    return std::nullopt;
}

const std::vector<ProdSubtotal>& prod_subtotals() { return screen().subtotals; }

std::optional<ListState> list_state() { return screen().state; }

void reset_item_screen() { screen() = Screen{}; }

}  // namespace ord
