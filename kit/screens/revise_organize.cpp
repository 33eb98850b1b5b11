#include "kit/screens/revise_organize.h"

#include <algorithm>
#include <iterator>

#include "catalog_store/catalog_db/catalog_db.h"
#include "kit/banner.h"
#include "kit/objects.h"
#include "kit/screens/help_index.h"
#include "kit/screens/help_viewer.h"
#include "kit/screens/section_editor.h"
#include "runtime/editor.h"
#include "runtime/format.h"
#include "runtime/keys.h"
#include "runtime/windows.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/lists/record_list.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/text/tokens.h"
#include "toolkit/windows/wait_window.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

inline const tk::Symbol kLineField = "line";
inline const tk::Symbol kDelField = "del_status";
inline const tk::Symbol kWaitKey = "revise";
inline const std::string kHelpTopic = "Revise\\Organize";
constexpr int kWidth = 58;
constexpr int kDefaultCol = 10, kDefaultRow = 2, kDefaultHeight = 22;

// prod_transient_data
struct Screen {
    std::string category;
    int last = -1;
    int top = 0;
    int current = 0;
};

// prod_delete_record
struct Mark {
    std::string category;
    int number = 0;
};

struct Store {
    std::optional<Screen> screen;
    std::vector<Mark> marks;
};

Store& store() {
    static Store s;
    return s;
}

std::string title() { return "Description" + std::string(36, '\xC4') + "Price"; }

int rows_per_page() {
    auto size = tk::record_list_size(kReviseWindow);
    return size ? size->height - 2 : 0;
}

bool marked(std::string_view category, int number) {
    const auto& m = store().marks;
    return std::any_of(m.begin(), m.end(), [&](const Mark& k) { return k.category == category && k.number == number; });
}

void drop_marks(std::string_view category) {
    std::erase_if(store().marks, [&](const Mark& k) { return k.category == category; });
}

tk::RowValues row_texts(const rt::TaggedRecord& record, std::string_view category, int number) {
    std::string line;
    double price = 0.0;
    for (const auto& f : record.fields) {
        if (const auto* t = std::get_if<rt::FieldText>(&f); t && t->name == kLineField) line = t->value;
        if (const auto* r = std::get_if<rt::FieldReal>(&f)) price = r->value;
    }
    std::string money = tk::format_money(rt::format_text("%15.2f", price)).value_or("");
    return {line, money, marked(category, number) ? "del" : ""};
}

// A step of the store that failed without showing why (a record missing
// under its number) is reported all the same.
template <class F>
auto reported(F&& step) {
    const int shown = tk::open_error_dialogs();
    auto result = step();
    if (!result && tk::open_error_dialogs() == shown) tk::report_error(cs::kErrMissingProduct);
    return result;
}

int menu_attr(bool bar) {
    auto c = tk::get_menus_colors();
    if (!c) return 0x07;
    return bar ? c->bar : c->screen;
}

void highlight(int row, bool on) { tk::highlight_record_row(kReviseWindow, row, menu_attr(on)); }

// The rows of the page from record first; none when the records cannot be
// read.
std::optional<std::vector<tk::RowValues>> page_rows(const Screen& s, int first) {
    auto records = reported([&] { return cs::read_product_record_page(s.category, first, rows_per_page()); });
    if (!records) return std::nullopt;
    std::vector<tk::RowValues> rows;
    for (std::size_t i = 0; i < records->size(); ++i)
        rows.push_back(row_texts((*records)[i], s.category, first + static_cast<int>(i)));
    return rows;
}

void write_page(const std::vector<tk::RowValues>& rows) {
    tk::clear_record_list(kReviseWindow);
    tk::write_record_rows(kReviseWindow, rows);
}

// Shows the page from record first; fails, leaving the window as it was,
// when the records cannot be read.
bool show_page(const Screen& s, int first) {
    auto rows = page_rows(s, first);
    if (rows) write_page(*rows);
    return rows.has_value();
}

// One record written into a row after the rows were scrolled by lines;
// nothing moves when it cannot be read.
bool scroll_in(const Screen& s, int number, int lines, int row) {
    auto record = reported([&] { return cs::get_product_record(s.category, number); });
    if (!record) return false;
    tk::scroll_record_list(lines);
    tk::write_record_row(kReviseWindow, row, row_texts(*record, s.category, number));
    return true;
}

struct Move {
    int top, current;
};

// After a sort or unsort: every mark goes to the number its record bears
// now. Records alike in every field are interchangeable, so the k-th of a
// kind keeps the mark of the k-th before. Marks that cannot be followed
// are dropped rather than left on other records.
void follow_marks(const std::string& category, const std::vector<rt::TaggedRecord>& before,
                  const std::optional<std::vector<rt::TaggedRecord>>& after) {
    for (Mark& m : store().marks) {
        if (m.category != category) continue;
        int n = m.number;
        m.number = -1;
        if (!after || n < 0 || static_cast<std::size_t>(n) >= before.size()) continue;
        const rt::TaggedRecord& record = before[static_cast<std::size_t>(n)];
        auto k = std::count(before.begin(), before.begin() + n, record);
        for (std::size_t j = 0; j < after->size(); ++j)
            if ((*after)[j] == record && k-- == 0) {
                m.number = static_cast<int>(j);
                break;
            }
    }
    std::erase_if(store().marks, [&](const Mark& m) { return m.category == category && m.number < 0; });
}

// Sorts or unsorts the category; the marks follow their records.
bool reorder(const Screen& s, bool (*renumber)(std::string_view)) {
    bool has_marks = !revise_marked_numbers(s.category).empty();
    std::optional<std::vector<rt::TaggedRecord>> before;
    if (has_marks) {
        // Marks that cannot be followed would stand on other records.
        before = reported([&] { return cs::read_product_record_page(s.category, 0, s.last + 1); });
        if (!before) return false;
    }
    tk::open_wait_window(kWaitKey);
    bool done = renumber(s.category);
    tk::close_wait_window();
    if (!done) return false;
    if (has_marks) {
        follow_marks(s.category, *before, cs::read_product_record_page(s.category, 0, s.last + 1));
    }
    return true;
}

Move move_up(const Screen& s) {
    if (s.top == 0 && s.current == 0) return {0, 0};
    if (s.current == s.top)
        return scroll_in(s, s.top - 1, -1, 0) ? Move{s.top - 1, s.top - 1} : Move{s.top, s.current};
    return {s.top, s.current - 1};
}

Move move_down(const Screen& s, int p) {
    int bottom = s.top + p - 1;
    if (s.current == s.last) return {s.top, s.last};
    if (s.current == bottom)
        return scroll_in(s, bottom + 1, 1, p - 1) ? Move{s.top + 1, bottom + 1} : Move{s.top, s.current};
    return {s.top, s.current + 1};
}

// The page from first with the highlight on current, or no move at all.
Move paged(const Screen& s, int first, int current) {
    return show_page(s, first) ? Move{first, current} : Move{s.top, s.current};
}

Move page_up(const Screen& s, int p) {
    if (s.top == 0 && s.current == 0) return {0, 0};
    if (s.current == s.top && s.top - p >= 0) return paged(s, s.top - p, s.top - p);
    if (s.current == s.top) return paged(s, 0, 0);
    return {s.top, s.top};
}

Move page_down(const Screen& s, int p) {
    int bottom = s.top + p - 1;
    if (s.last == bottom && s.current == bottom) return {s.top, bottom};
    if (s.current == bottom && bottom + p <= s.last) return paged(s, s.top + p, bottom + p);
    if (s.current == bottom) return paged(s, s.last - p + 1, s.last);
    if (s.last < bottom) return {s.top, s.last};
    return {s.top, bottom};
}

Move toggle_mark(const Screen& s) {
    int row = s.current - s.top;
    if (marked(s.category, s.current)) {
        std::erase_if(store().marks,
                      [&](const Mark& k) { return k.category == s.category && k.number == s.current; });
        tk::write_record_field(kReviseWindow, kDelField, row, "   ");
    } else {
        store().marks.push_back({s.category, s.current});
        tk::write_record_field(kReviseWindow, kDelField, row, "del");
    }
    return {s.top, s.current};
}

Move reordered(const Screen& s, bool (*renumber)(std::string_view)) {
    if (!reorder(s, renumber)) return {s.top, s.current};
    return paged(s, 0, 0);
}

bool sort_records(std::string_view category) { return cs::sort_category_records(category); }
bool unsort_records(std::string_view category) { return cs::unsort_category_records(category); }

Move next_move(const Screen& s, int code, int p) {
    switch (code) {
        case rt::key::Up: return move_up(s);
        case rt::key::Down: return move_down(s, p);
        case rt::key::PgUp: return page_up(s, p);
        case rt::key::PgDn: return page_down(s, p);
        case rt::key::CtrlPgUp: return paged(s, 0, 0);
        case rt::key::CtrlPgDn:
            if (s.last - p + 1 >= 0) return paged(s, s.last - p + 1, s.last);
            return {s.top, s.last};
        case rt::key::Del: return toggle_mark(s);
        case rt::key::F2:
        case rt::key::CtrlF2: return reordered(s, sort_records);
        case rt::key::F3:
        case rt::key::CtrlF3:
        case rt::key::CtrlKCtrlM: return reordered(s, unsort_records);
        default: return {s.top, s.current};
    }
}

// The move and mark step.
bool move_and_mark(int code) {
    if (!store().screen) return true;
    Screen s = *store().screen;
    tk::activate_record_list(kReviseWindow);
    int p = rows_per_page();
    highlight(s.current - s.top, false);
    Move m = next_move(s, code, p);
    // A step that failed has opened an error dialog, the current window.
    tk::activate_record_list(kReviseWindow);
    highlight(m.current - m.top, true);
    s.top = m.top;
    s.current = m.current;
    store().screen = s;
    return true;
}

void leave() {
    remove_object(ObjectKind::product);
    tk::close_record_list(kReviseWindow);
    show_command_line(kHintsClear);
    if (store().screen) {
        const std::string& category = store().screen->category;
        std::vector<int> numbers = revise_marked_numbers(category);
        if (!numbers.empty()) reported([&] { return cs::delete_product_records(category, numbers); });
        // Kept after a failed deletion, the marks could later hit records
        // renumbered since; the author marks again.
        drop_marks(category);
    }
    tk::redisplay_main_menu();
}

}  // namespace

bool define_revise_window(int col, int row, int height) {
    std::vector<tk::FieldDescription> fields = {{kLineField, 0, 40}, {tk::kPriceField, 42, 10}, {kDelField, 53, 3}};
    return tk::define_record_list(kReviseWindow, col, row, kWidth, height, title(), 0, rt::kSingleFrame,
                                  tk::kMenuColours, fields, {{0, kWidth - 2}});
}

bool define_revise_window() {
    // The list's own keys, named in the editors' F1 key list.
    for (int code : {rt::key::F2, rt::key::CtrlF2}) rt::describe_code(code, "Sort by name in Revise\\Organize");
    for (int code : {rt::key::F3, rt::key::CtrlF3, rt::key::CtrlKCtrlM})
        rt::describe_code(code, "Stored order in Revise\\Organize");
    return define_revise_window(kDefaultCol, kDefaultRow, kDefaultHeight);
}

bool run_revise_organize(const std::string& category) {
    show_command_line(kHintsReviseOrganize);
    store().screen.reset();
    // Marks left from an earlier screen would name records renumbered since.
    store().marks.clear();
    const int shown = tk::open_error_dialogs();
    // The screen stays closed; a category whose records could not be read
    // has had its error reported, else it has none. Rows that could not be
    // read are not offered to be marked or edited.
    auto refuse = [&] {
        show_command_line(kHintsClear);
        tk::redisplay_main_menu();
        if (tk::open_error_dialogs() == shown)
            tk::report_error(kErrNoRecordsToRevise);
        else
            tk::raise_newest_error_dialog();
        return false;
    };
    auto last = cs::last_record_number(category);
    if (!last || *last < 0) return refuse();
    Screen s{category, *last, 0, 0};
    auto rows = page_rows(s, 0);
    if (!rows) return refuse();
    if (!tk::open_record_list(kReviseWindow)) return false;
    write_page(*rows);
    highlight(0, true);
    store().screen = s;
    push_object(ObjectKind::product);
    return true;
}

namespace {

bool handle_revise_key(int code) {
    if (code == rt::key::ShiftF1 && open_index()) return true;
    if (code == rt::key::F1 && show_help_topic(kHelpTopic)) return true;
    if (code == rt::key::Enter && store().screen && open_section_editor(kRevise, store().screen->category))
        return true;
    if (code == rt::key::Esc) {
        leave();
        return true;
    }
    return move_and_mark(code);
}

}  // namespace

bool revise_key(int code) {
    const int shown = tk::open_error_dialogs();
    bool handled = handle_revise_key(code);
    // What the key has drawn since an error was reported stays beneath its
    // dialog, which takes the keys.
    if (tk::open_error_dialogs() > shown) tk::raise_newest_error_dialog();
    return handled;
}

std::optional<int> revise_current_number(std::string_view category) {
    const auto& s = store().screen;
    if (!s || s->category != category) return std::nullopt;
    return s->current;
}

bool revise_replace_current(const rt::TaggedRecord& record, bool* gone) {
    if (!store().screen) return false;
    const Screen s = *store().screen;
    const int shown = tk::open_error_dialogs();
    if (!cs::replace_product_record(s.category, s.current, record)) {
        // What the file refused the store has reported; a record gone is
        // reported here.
        const bool missing = tk::open_error_dialogs() == shown;
        if (missing) tk::report_error(cs::kErrMissingProduct);
        if (gone) *gone = missing;
        return false;
    }
    tk::RowValues row = row_texts(record, s.category, s.current);
    auto previous = tk::current_record_list();
    tk::activate_record_list(kReviseWindow);
    tk::clear_record_row(kReviseWindow, s.current - s.top);
    tk::write_record_row(kReviseWindow, s.current - s.top, row);
    if (previous) tk::activate_record_list(*previous);
    return true;
}

std::vector<int> revise_marked_numbers(std::string_view category) {
    std::vector<int> numbers;
    for (const auto& m : store().marks)
        if (m.category == category) numbers.push_back(m.number);
    return numbers;
}

void reset_revise_organize() { store() = Store{}; }

}  // namespace kit
