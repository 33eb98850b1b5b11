/*
 * Defines a menu box and then hangs its children under it as pull-down relations; if the box
 * cannot be defined, no child is hung.
 */
#include "toolkit/menus/menu_tree.h"

#include "toolkit/menus/window_layer.h"

namespace tk::menu_tree {

void hang(const PulldownNode& parent, const std::vector<Child>& children) {
    for (const Child& c : children) add_pulldown(parent, c.node, c.col, c.row);
}

bool define_box(const Symbol& name, std::string_view items, int item_width, int width,
                const std::vector<Child>& children) {
    if (!define_menu_box(name, items, item_width, width)) return false;
    hang(box(name), children);
    return true;
}

}  // namespace tk::menu_tree
