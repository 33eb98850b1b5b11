/*
 * Passes each call on to a single tk::StartState, created on first use, so that what start-up
 * records can be read back until reset_start_state clears it.
 */
#include "kit/start_state.h"

namespace kit {
namespace {

tk::StartState& store() {
    static tk::StartState s;
    return s;
}

}  // namespace

void record_original_path(std::string path) { store().record_path(std::move(path)); }

void record_original_screen_dimensions(int rows, int cols) { store().record_dimensions(rows, cols); }

std::optional<std::string> get_original_path() { return store().path(); }

std::optional<ScreenDimensions> get_original_screen_dimensions() { return store().dimensions(); }

void reset_start_state() { store().clear(); }

}  // namespace kit
