/*
 * Holds the one set of working screens; installing replaces it whole, so parts left empty lose
 * their earlier function.
 */
#include "kit/screens.h"

#include <utility>

namespace kit {
namespace {

WorkingScreens& stored() {
    static WorkingScreens s;
    return s;
}

}  // namespace

void install_screens(WorkingScreens screens) { stored() = std::move(screens); }

const WorkingScreens& screens() { return stored(); }

}  // namespace kit
