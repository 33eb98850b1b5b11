/*
 * Routes key codes through the main bar and the boxes and lists opened under it. Relations record
 * which node hangs under which and where it opens; chains record the open path under each bar
 * item. pulldown_key deals with Left, Right, Enter and Esc, and hands what they did not use to
 * route_other_key, which works on the newest open node. Choosing an item opens its child and puts
 * it at the front of the path, while Esc takes it off again. Which item is highlighted is not
 * stored here but asked of the bar, box or list.
 */
#include "toolkit/menus/pulldown.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "runtime/keys.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/entries.h"
#include "toolkit/menus/long_menu.h"
#include "toolkit/menus/menu_bar.h"
#include "toolkit/program_hooks.h"
#include "toolkit/windows/named_windows.h"

namespace tk {
namespace {

constexpr std::string_view kMenuFrame = "\xDA\xBF\xC0\xD9\xC4\xB3";

struct Relation {
    PulldownNode parent;
    PulldownNode child;
    int col = 0, row = 0;
};

// The path outlives its windows: moving along the bar closes them but keeps the record, so they
// can be opened again on return. If box A was opened and then list B from it, the path is B, A.
struct Chain {
    Symbol name;  // the bar item
    std::vector<PulldownNode> path;  // newest first
};

struct Store {
    // The last item of the first bar created; Enter on it runs the quit hook.
    std::optional<Symbol> quit_item;
    std::vector<Relation> relations;
    std::vector<Chain> chains;
};

Store& store() {
    static Store s;
    return s;
}

struct Place {
    PulldownNode node;
    int col = 0, row = 0;
};

// Accepts a horizontal menu of any name as parent. The relation added first wins.
std::optional<Place> under_bar(const PulldownNode& node) {
    for (const auto& r : store().relations)
        if (r.child == node && r.parent.kind == NodeKind::horizontal_menu) return Place{r.child, r.col, r.row};
    return std::nullopt;
}

std::optional<Place> under_parent(const PulldownNode& parent, const PulldownNode& node) {
    for (const auto& r : store().relations)
        if (r.parent == parent && r.child == node) return Place{r.child, r.col, r.row};
    return std::nullopt;
}

// An item and its child are tied by name alone: the child must be called exactly as the item's
// text, and may be of any kind.
std::optional<Place> child_of_item(const Symbol& box, const Symbol& item) {
    const PulldownNode parent{NodeKind::short_menu, box};
    for (const auto& r : store().relations)
        if (r.parent == parent && r.child.name == item) return Place{r.child, r.col, r.row};
    return std::nullopt;
}

// An unknown item and one with nothing open both give an empty path.
std::vector<PulldownNode> path_of(const Symbol& item) {
    const Chain* c = first_entry(store().chains, item);
    return c ? c->path : std::vector<PulldownNode>{};
}

void set_path(const Symbol& item, std::vector<PulldownNode> path) {
    remove_first_entry(store().chains, item);
    store().chains.push_back({item, std::move(path)});
}

std::optional<Symbol> highlighted_bar_item() {
    auto current = bar_current_item(kMainMenu);
    if (!current) return std::nullopt;
    return current->item;
}

// The program's instruction line, where it has one, follows every highlight.
void instruct(const Symbol& context) {
    if (program_policy().menus_show_instruction) call_hook(program_hooks().show_instruction, context);
}

// Runs a key of the bar, a box or a list in that menu's window where it
// stands. A window above it stays on top: an error dialog that a failed
// command left open must not be drawn over when the menu then tries the
// same key as a hot key.
bool in_place(const Symbol& menu, const std::function<bool()>& key) {
    bool used = false;
    // The key runs inside draw_in_window, so used has its final value only once that call is done;
    // && keeps this order.
    return draw_in_window(menu, [&] { used = key(); }) && used;
}

// Closes the windows of the nodes, newest first; a node that is closed
// already is passed over.
void close_path(const std::vector<PulldownNode>& nodes) {
    for (const auto& n : nodes) {
        if (n.kind == NodeKind::short_menu) close_box(n.name);
        if (n.kind == NodeKind::long_menu) close_list(n.name);
    }
}

// Only boxes and lists have a window to open, so an action or a bar fails here. A list that cannot
// be shown may be reported through the hook, as the program's policy decides.
bool open_node(const PulldownNode& node, int col, int row) {
    if (node.kind == NodeKind::short_menu) {
        if (!show_box(node.name, col, row)) return false;
        if (auto item = box_current_item(node.name)) instruct(*item);
        return true;
    }
    if (node.kind == NodeKind::long_menu) {
        if (show_list(node.name, col, row)) return true;
        if (program_policy().report_missing_categories) call_hook(program_hooks().report_missing_categories, node.name);
        return false;
    }
    return false;
}

// Opens the path oldest first. When a node cannot be opened, the recorded
// path is cut to the nodes that did open.
bool reopen_path(const Symbol& item, const std::vector<PulldownNode>& path) {
    // The index is tested before it is lowered, so it runs from the last node down to 0 and an
    // empty path succeeds at once. For the path B, A it opens A at its place under the bar, then B
    // at its place under A.
    for (std::size_t i = path.size(); i-- > 0;) {
        const PulldownNode& node = path[i];
        auto place = i + 1 == path.size() ? under_bar(node) : under_parent(path[i + 1], node);
        if (!place || !open_node(node, place->col, place->row)) {
            // Keeps the nodes after i, which are the older ones already open. If B fails in the
            // path B, A, then A remains; if A fails, the path becomes empty.
            set_path(item, std::vector<PulldownNode>(path.begin() + static_cast<std::ptrdiff_t>(i) + 1, path.end()));
            return false;
        }
    }
    return true;
}

struct BarMove {
    // Also false when the highlight moved but the new item's path did not open in full.
    bool moved = false;
    bool had_path = false;  // the new bar item had boxes to open again
};

BarMove move_bar_highlight(int code) {
    auto t = highlighted_bar_item();
    if (!t) return {};
    // The windows belong to the old item, so they are closed before the highlight leaves it. Its
    // recorded path is not changed.
    close_path(path_of(*t));
    if (!in_place(kMainMenu, [&] { return bar_key(kMainMenu, code); })) return {};
    auto t2 = highlighted_bar_item();
    if (!t2) return {};
    instruct(*t2);
    // Taken before reopening, because reopen_path may cut the recorded path and had_path must tell
    // what was there before.
    auto path = path_of(*t2);
    bool reopened = reopen_path(*t2, path);
    return {reopened, !path.empty()};
}

bool choose_node(const Symbol& t, const PulldownNode& node, int col, int row) {
    if (node.kind == NodeKind::action && call_hook(program_hooks().command, node.name)) return true;
    // A command whose hook gave false also ends here, because open_node refuses actions. So this
    // function puts only boxes and lists on the path.
    if (!open_node(node, col, row)) return false;
    auto path = path_of(t);
    path.insert(path.begin(), node);
    set_path(t, std::move(path));
    return true;
}

bool choose_highlighted(const Symbol& t) {
    // A copy, because choose_node replaces the recorded path while newest still refers into this
    // one.
    const auto path = path_of(t);
    if (path.empty()) {
        std::vector<NodeKind> kinds{NodeKind::short_menu};
        if (program_policy().bar_item_opens_any_node) kinds = {NodeKind::short_menu, NodeKind::long_menu, NodeKind::action};
        for (NodeKind kind : kinds) {
            // With nothing open, the node looked for bears the bar item's own name. The kinds are
            // tried in order until one can be chosen.
            auto place = under_bar({kind, t});
            if (place && choose_node(t, place->node, place->col, place->row)) return true;
        }
        return false;
    }
    const PulldownNode& newest = path.front();
    if (newest.kind == NodeKind::short_menu) {
        auto state = get_box_state(newest.name);
        if (!state) return false;
        auto child = child_of_item(newest.name, state->item);
        return child && choose_node(t, child->node, child->col, child->row);
    }
    if (newest.kind != NodeKind::long_menu) return false;
    auto entry = list_current_item(newest.name);
    // path[1] is the node the list was opened from. Under a box, the action gets that box's item
    // and the list entry; for a list directly under the bar, the bar item takes the place of the
    // box item.
    if (path.size() > 1 && path[1].kind == NodeKind::short_menu) {
        auto box_item = box_current_item(path[1].name);
        return box_item && entry && call_hook(program_hooks().list_box_action, *box_item, *entry);
    }
    if (program_policy().bar_item_opens_any_node && path.size() == 1)
        return entry && call_hook(program_hooks().list_box_action, t, *entry);
    return false;
}

bool close_newest_boxes(const Symbol& t, std::size_t count) {
    auto path = path_of(t);
    // The count is limited to the path's length, so closing with nothing open is harmless and
    // still gives true. With the path B, A and a count of 1, B is closed and A stays.
    const std::size_t n = std::min(count, path.size());
    std::vector<PulldownNode> taken(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<PulldownNode> stay(path.begin() + static_cast<std::ptrdiff_t>(n), path.end());
    close_path(taken);
    set_path(t, stay);
    // The instruction line goes back to whatever has the highlight now: the bar item when nothing
    // is left open, else the item of the box in front.
    if (stay.empty())
        instruct(t);
    else if (stay.front().kind == NodeKind::short_menu)
        if (auto item = box_current_item(stay.front().name)) instruct(*item);
    return true;
}

// Codes of 0x100 and above are keys, never hot keys: the components get
// only those they move by.
bool moves_box(int code) { return code == rt::key::Up || code == rt::key::Down; }
bool moves_list(int code) {
    return code == rt::key::Up || code == rt::key::Down || code == rt::key::PgUp || code == rt::key::PgDn;
}

// The mask also keeps the argument within 0 to 255, as tolower requires.
int fold(int c) { return std::tolower(c & 0xFF); }

// Sends the code to the newest open node, or to the bar when nothing is open. In a box, a hot key
// both moves the highlight and chooses the item; in a list, it only moves.
bool route_other_key(int code) {
    auto t = highlighted_bar_item();
    if (!t) return false;
    const auto path = path_of(*t);
    if (path.empty()) {
        // The bar looks only at the low 8 bits, so without this test a key code such as 0x146
        // would pass for the letter 'F', which is 0x46.
        if (code >= 0x100) return false;
        BarMove move = move_bar_highlight(code);
        if (!move.moved) return false;
        // Boxes that were opened again already show the item's menu. Choosing as well would go one
        // level deeper.
        if (move.had_path) return true;
        auto u = highlighted_bar_item();
        return u && choose_highlighted(*u);
    }
    const PulldownNode newest = path.front();
    if (newest.kind == NodeKind::short_menu) {
        if (code >= 0x100 && !moves_box(code)) return false;
        if (!in_place(newest.name, [&] { return box_key(newest.name, code); })) return false;
        // Read after the key has run, so the hot key compared below is that of the item now
        // highlighted.
        auto state = get_box_state(newest.name);
        if (!state) return false;
        instruct(state->item);
        // The range test keeps an arrow from choosing an item whose hot key happens to equal its
        // low 8 bits.
        if (code < 0x100 && fold(code) == fold(state->hot_key)) return choose_highlighted(*t);
        return false;
    }
    if (newest.kind == NodeKind::long_menu) {
        if (code >= 0x100 && !moves_list(code)) return false;
        return in_place(newest.name, [&] { return list_key(newest.name, code); });
    }
    return false;
}

}  // namespace

bool set_menu_colors(const Symbol& colour_set, int screen, int frame, int highlight, int bar) {
    set_bar_colors(colour_set, screen, frame, highlight, bar);
    set_box_colors(colour_set, screen, frame, highlight, bar);
    // A list has a single attribute for its marked row, and it gets the bar colour, not the
    // highlight used for hot keys.
    set_list_colors(colour_set, screen, frame, bar);
    return true;
}

std::optional<MenuColors> get_menu_colors(const Symbol& colour_set) { return get_bar_colors(colour_set); }

bool create_menu_bar(const Symbol& name, std::string_view text, int col, int row, const Symbol& colour_set) {
    auto items = build_bar(name, text, kMenuFrame, colour_set);
    if (!items) return false;
    for (const auto& item : *items) store().chains.push_back({item, {}});
    // items is never empty here, as build_bar fails without items. For "File,Edit,Quit" the quit
    // item is Quit; bars created later do not change it until reset_pulldown.
    if (!store().quit_item) store().quit_item = items->back();
    return show_bar(name, col, row);
}

bool define_pulldown_box(const Symbol& box, std::string_view items_text, int item_width, int width,
                         const Symbol& colour_set) {
    return build_box(box, items_text, item_width, width, kMenuFrame, colour_set);
}

void define_pulldown_list(const Symbol& list, int rows, const Symbol& colour_set) {
    define_list(list, kMenuFrame, rows, colour_set);
}

bool load_pulldown_list(const Symbol& list, std::string_view items_text) { return load_list(list, items_text); }

std::string pulldown_list_text(const Symbol& list) { return list_text(list); }

int pulldown_list_count(const Symbol& list) { return list_item_count(list); }

std::optional<std::string> pulldown_list_item(const Symbol& list) { return list_current_item(list); }

// Nothing is checked here, so nodes may be hung before they are defined; a node that cannot be
// opened shows only when it is chosen. A second relation for the same pair is stored but not
// found, as lookups stop at the first.
void add_pulldown(const PulldownNode& parent, const PulldownNode& child, int col, int row) {
    store().relations.push_back({parent, child, col, row});
}

bool set_menu_state(NodeKind kind, const Symbol& box, const Symbol& item) {
    return kind == NodeKind::short_menu && set_box_state(box, item);
}

std::optional<Symbol> menu_current_item(NodeKind kind, const Symbol& box) {
    if (kind != NodeKind::short_menu) return std::nullopt;
    return box_current_item(box);
}

std::vector<BoxItemState> menu_state(NodeKind kind) {
    if (kind != NodeKind::short_menu) return {};
    return each_box_state();
}

bool redisplay_main_menu() {
    if (!redraw_bar(kMainMenu)) return false;
    auto t = highlighted_bar_item();
    if (!t) return false;
    const auto path = path_of(*t);
    // Runs from the oldest node to the newest, so each window is drawn after the one it was opened
    // from. The first failure stops the redrawing.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (it->kind == NodeKind::short_menu) {
            if (!redraw_box(it->name)) return false;
        } else if (it->kind == NodeKind::long_menu) {
            if (!redraw_list(it->name)) return false;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<Symbol> highlighted_menu_item() {
    auto t = highlighted_bar_item();
    if (!t) return std::nullopt;
    const auto path = path_of(*t);
    if (path.empty()) return t;
    const PulldownNode& newest = path.front();
    if (newest.kind == NodeKind::short_menu) {
        auto state = get_box_state(newest.name);
        if (!state) return std::nullopt;
        return state->item;
    }
    // For a list this is the name of the list, not its highlighted entry.
    return newest.name;
}

bool pulldown_key(int code) {
    if (code == rt::key::Left || code == rt::key::Right) {
        if (move_bar_highlight(code).moved) return true;
    } else if (code == rt::key::Enter) {
        auto t = highlighted_bar_item();
        // Tested before any choice, so the quit item does not open a node of the same name while a
        // quit hook is set.
        if (t && store().quit_item == *t && program_hooks().quit) {
            program_hooks().quit();
            return true;
        }
        // Counted before the choice, so that only a dialog opened by it stops the key; one that
        // was open already does not.
        const int dialogs = open_error_dialogs();
        if (t && choose_highlighted(*t)) return true;
        // A choice that reported an error leaves its dialog on top.
        if (open_error_dialogs() > dialogs) return false;
    } else if (code == rt::key::Esc) {
        auto t = highlighted_bar_item();
        // Closing gives true even when nothing is open, so Esc goes on to the routing below only
        // when the bar has no current item.
        if (t && close_newest_boxes(*t, 1)) return true;
    }
    return route_other_key(code);
}

std::vector<PulldownNode> open_path(const Symbol& bar_item) { return path_of(bar_item); }

// Forgets the relations, paths and quit item only. Open windows stay open, and the bar, boxes and
// lists keep their own definitions.
void reset_pulldown() { store() = Store{}; }

}  // namespace tk
