// Where the working screens (section editor, help viewer and index,
// Revise\Organize, edit lines) put their parts into the kit.
#include "kit/screens.h"
#include "kit/screens/edit_lines.h"
#include "kit/screens/help_index.h"
#include "kit/screens/help_viewer.h"
#include "kit/screens/revise_organize.h"
#include "kit/screens/section_editor.h"

namespace kit {

// Clears what the section editors, help viewer, Revise\Organize and edit lines hold from an
// earlier run, then gathers their functions in one WorkingScreens and hands it to the kit. Key
// routing and the start-up steps reach the screens through that set, so this has to run before
// kit_main.
void install_working_screens() {
    reset_section_editors();
    reset_help_viewer();
    reset_revise_organize();
    reset_edit_lines();
    // A part that is not assigned here stays empty, and a key routed to an empty part fails.
    WorkingScreens s;
    s.current_editor_section = current_editor_section;
    s.section_editor_key = section_editor_key;
    s.current_edline_name = current_edline_name;
    s.edline_key = edline_key;
    s.help_viewer_key = help_viewer_key;
    s.revise_key = revise_key;
    s.index_key = index_key;
    s.open_index = open_index;
    s.show_help_topic = show_help_topic;
    s.open_section_editor = open_section_editor;
    s.run_edline_action = run_edline_action;
    s.set_copy_source = set_copy_source;
    s.run_revise_organize = run_revise_organize;
    s.define_section_editors = define_section_editors;
    s.define_help_window = [] { return define_help_window(); };
    s.define_product_entry_editor = define_product_entry_editor;
    s.define_revise_window = [] { return define_revise_window(); };
    s.define_edlines = define_edlines;
    s.define_index = define_index;
    install_screens(std::move(s));
}

}  // namespace kit
