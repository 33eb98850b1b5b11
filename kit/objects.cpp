#include "kit/objects.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kit {
namespace {

// Oldest first, so the newest is at the back.
std::vector<ObjectKind>& stack() {
    static std::vector<ObjectKind> s;
    return s;
}

constexpr std::array<std::pair<ObjectKind, const char*>, 7> kSymbols{{
    {ObjectKind::pulldn, "s_pulldn"},
    {ObjectKind::editor, "s_editor"},
    {ObjectKind::help, "s_help"},
    {ObjectKind::product, "s_product"},
    {ObjectKind::error, "s_error"},
    {ObjectKind::edline, "s_edline"},
    {ObjectKind::index, "s_index"},
}};

}  // namespace

tk::Symbol object_symbol(ObjectKind kind) {
    for (const auto& [k, s] : kSymbols)
        if (k == kind) return s;
    return {};
}

std::optional<ObjectKind> object_kind(const tk::Symbol& symbol) {
    for (const auto& [k, s] : kSymbols)
        if (symbol == s) return k;
    return std::nullopt;
}

void push_object(ObjectKind kind) { stack().push_back(kind); }

bool remove_object(ObjectKind kind) {
    auto& s = stack();
    auto it = std::find(s.rbegin(), s.rend(), kind);
    if (it == s.rend()) return false;
    s.erase(std::next(it).base());
    return true;
}

std::optional<ObjectKind> top_object() {
    if (stack().empty()) return std::nullopt;
    return stack().back();
}

std::vector<ObjectKind> objects_on_screen() { return {stack().rbegin(), stack().rend()}; }

void reset_objects() { stack().clear(); }

}  // namespace kit
