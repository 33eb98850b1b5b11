// The kit's working screens as the rest of the kit reaches them: the
// section editor, the help viewer and index, the Revise\Organize screen and
// the edit lines. Each screen fills in its part of WorkingScreens at
// start-up (install_working_screens); a part left empty fails when called,
// and a definition step left empty is passed over.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolkit/symbol.h"

namespace kit {

struct WorkingScreens {
    // Key handlers by object kind. The editor and the edit line first name
    // the open one, then take the key for it.
    std::function<std::optional<tk::Symbol>()> current_editor_section;
    std::function<bool(const tk::Symbol& section, int code)> section_editor_key;
    std::function<std::optional<tk::Symbol>()> current_edline_name;
    std::function<bool(const tk::Symbol& edline, int code)> edline_key;
    std::function<bool(int code)> help_viewer_key;
    std::function<bool(int code)> revise_key;
    std::function<bool(int code)> index_key;

    // Help: Shift-F1 opens the index, F1 on the menu shows the topic of the
    // highlighted item (fails when the topic has no text).
    std::function<bool()> open_index;
    std::function<bool(const std::string& topic)> show_help_topic;

    // What the menu commands and list boxes open.
    std::function<bool(const tk::Symbol& section, const std::string& category)> open_section_editor;
    std::function<bool(const tk::Symbol& edline)> run_edline_action;
    std::function<void(const std::string& catalog)> set_copy_source;
    std::function<bool(const std::string& category)> run_revise_organize;

    // Definitions made by the start-up at their place in the set-up: the
    // section editors Title, Categories, News, revise, Letter Head, Footer,
    // Tax, Shipping and Payment; the help window; the product_entry editor;
    // the Revise\Organize list window; the edit lines Create, copy_file and
    // Directory; the help index (after the help database is open).
    std::function<bool()> define_section_editors;
    std::function<bool()> define_help_window;
    std::function<bool()> define_product_entry_editor;
    std::function<bool()> define_revise_window;
    std::function<bool()> define_edlines;
    std::function<bool()> define_index;
};

void install_screens(WorkingScreens screens);
const WorkingScreens& screens();

// Fills in the working screens; the start-up calls it before anything is
// defined.
void install_working_screens();

// Calls a part of the working screens; an empty part fails.
template <class F, class... A>
bool call_screen(const F& part, A&&... args) {
    return part ? static_cast<bool>(part(std::forward<A>(args)...)) : false;
}

// Runs a definition step; an empty one is passed over.
inline bool run_definition(const std::function<bool()>& step) { return !step || step(); }

}  // namespace kit
