/*
 * Keeps the kit's single stack of open screen elements and translates between the kinds and the
 * names the toolkit uses for them. The toolkit pushes and removes through the hooks, and the edit
 * lines call the same functions directly, so both work on one order.
 */
#include "kit/objects.h"

#include "toolkit/program_state.h"

namespace kit {
namespace {

tk::ObjectStack<ObjectKind>& stack() {
    static tk::ObjectStack<ObjectKind> s;
    return s;
}

// A new ObjectKind needs its name here and a higher count than 7.
constexpr tk::KindNames<ObjectKind, 7> kNames{{{
    {ObjectKind::pulldn, "s_pulldn"},
    {ObjectKind::editor, "s_editor"},
    {ObjectKind::help, "s_help"},
    {ObjectKind::product, "s_product"},
    {ObjectKind::error, "s_error"},
    {ObjectKind::edline, "s_edline"},
    {ObjectKind::index, "s_index"},
}}};

}  // namespace

tk::Symbol object_symbol(ObjectKind kind) { return kNames.symbol(kind); }

std::optional<ObjectKind> object_kind(const tk::Symbol& symbol) { return kNames.kind(symbol); }

void push_object(ObjectKind kind) { stack().push(kind); }

bool remove_object(ObjectKind kind) { return stack().remove(kind); }

std::optional<ObjectKind> top_object() { return stack().top(); }

std::vector<ObjectKind> objects_on_screen() { return stack().newest_first(); }

void reset_objects() { stack().clear(); }

}  // namespace kit
