// The pull-down menu manager: the bar `main_menu`, the boxes and list boxes
// hung under its items and under box items, the boxes standing open under
// each bar item, and the key handler that routes codes through them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/menus/menu_colors.h"
#include "toolkit/menus/short_menu.h"
#include "toolkit/symbol.h"

namespace tk {

enum class NodeKind { horizontal_menu, short_menu, long_menu, action };

struct PulldownNode {
    NodeKind kind = NodeKind::action;
    Symbol name;
    bool operator==(const PulldownNode&) const = default;
};

// The bar every routing step addresses.
inline const Symbol kMainMenu = "main_menu";

bool set_menu_colors(const Symbol& colour_set, int screen, int frame, int highlight, int bar);
std::optional<MenuColors> get_menu_colors(const Symbol& colour_set);

bool create_menu_bar(const Symbol& name, std::string_view text, int col, int row, const Symbol& colour_set);
bool define_pulldown_box(const Symbol& box, std::string_view items_text, int item_width, int width,
                         const Symbol& colour_set);
void define_pulldown_list(const Symbol& list, int rows, const Symbol& colour_set);
bool load_pulldown_list(const Symbol& list, std::string_view items_text);
std::string pulldown_list_text(const Symbol& list);
int pulldown_list_count(const Symbol& list);
std::optional<std::string> pulldown_list_item(const Symbol& list);

// Hangs child under parent; its window opens at (col, row).
void add_pulldown(const PulldownNode& parent, const PulldownNode& child, int col, int row);

bool set_menu_state(NodeKind kind, const Symbol& box, const Symbol& item);
std::optional<Symbol> menu_current_item(NodeKind kind, const Symbol& box);
// Every box with its current item, oldest change first; nothing for a kind
// other than short_menu.
std::vector<BoxItemState> menu_state(NodeKind kind);

bool redisplay_main_menu();
std::optional<Symbol> highlighted_menu_item();

// The key handler of the menu object: true when the code was used.
bool pulldown_key(int code);

// The boxes and list boxes open under a bar item, newest first.
std::vector<PulldownNode> open_path(const Symbol& bar_item);

void reset_pulldown();

}  // namespace tk
