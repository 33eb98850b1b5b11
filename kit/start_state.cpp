#include "kit/start_state.h"

#include <vector>

namespace kit {
namespace {

struct Store {
    std::vector<std::string> paths;
    std::vector<ScreenDimensions> dimensions;
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

void record_original_path(std::string path) { store().paths.push_back(std::move(path)); }

void record_original_screen_dimensions(int rows, int cols) { store().dimensions.push_back({rows, cols}); }

std::optional<std::string> get_original_path() {
    if (store().paths.empty()) return std::nullopt;
    return store().paths.front();
}

std::optional<ScreenDimensions> get_original_screen_dimensions() {
    if (store().dimensions.empty()) return std::nullopt;
    return store().dimensions.front();
}

void reset_start_state() { store() = Store{}; }

}  // namespace kit
