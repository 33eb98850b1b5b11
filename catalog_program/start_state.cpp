/*
 * Derives the catalog's file names from the program's own name and keeps the directory and screen
 * size recorded at the start in one shared object, until reset_start_state clears it.
 */
#include "catalog_program/start_state.h"

#include "runtime/files.h"
#include "runtime/strings.h"

namespace cp {
namespace {

tk::StartState& store() {
    static tk::StartState s;
    return s;
}

}  // namespace

std::string catalog_base_name() { return rt::program_name(); }

std::string catalog_file(const std::string& extension) {
    const std::string wanted = catalog_base_name() + "." + extension;
    // Both names are upper-cased for the comparison, but the name is returned as found: for
    // "SHOP.ORD" an existing "shop.ord" is given back.
    for (const auto& match : rt::find_files(wanted))
        if (rt::to_upper(match.name) == rt::to_upper(wanted)) return match.name;
    return wanted;
}

void record_start_path(std::string directory) { store().record_path(std::move(directory)); }

void remember_screen_dimensions(int rows, int cols) { store().record_dimensions(rows, cols); }

std::optional<std::string> start_path() { return store().path(); }

std::optional<ScreenDimensions> original_screen_dimensions() { return store().dimensions(); }

double sum_reals(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum;
}

void reset_start_state() { store().clear(); }

}  // namespace cp
