// Short names for building a program's menu tree: the nodes, a child with the
// place its box opens at, and a box defined with its children hung under it.
#pragma once

#include <string_view>
#include <vector>

#include "toolkit/menus/pulldown.h"

namespace tk::menu_tree {

inline PulldownNode box(const Symbol& name) { return {NodeKind::short_menu, name}; }
inline PulldownNode list(const Symbol& name) { return {NodeKind::long_menu, name}; }
inline PulldownNode action(const Symbol& name) { return {NodeKind::action, name}; }
inline const PulldownNode kBar{NodeKind::horizontal_menu, kMainMenu};

// A child of a box with the place it opens at (0, 0 for an action).
struct Child {
    PulldownNode node;
    int col = 0, row = 0;
};

void hang(const PulldownNode& parent, const std::vector<Child>& children);
bool define_box(const Symbol& name, std::string_view items, int item_width, int width,
                const std::vector<Child>& children);

}  // namespace tk::menu_tree
