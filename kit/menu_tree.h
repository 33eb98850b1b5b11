// The kit's menu tree and screen definitions: the bar (drawn), every box
// and list box with the place it hangs at, the working screens' windows,
// the product line limit and the please-wait positions.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit {

struct SetupStep {
    std::string what;  // for the message when it fails
    std::function<bool()> run;
};

// The definitions in the order they are made.
std::vector<SetupStep> menu_tree_steps();

}  // namespace kit
