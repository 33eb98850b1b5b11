// Shared set-up of the screens' tests: a fresh headless screen, the toolkit
// with the catalog program's hooks, colours and dialogs, and empty stores.
#pragma once

#include "toolkit/tests/toolkit_fixture.h"

#include "catalog_program/objects.h"
#include "catalog_program/screens/card_window.h"
#include "catalog_program/screens/customer_form.h"
#include "catalog_program/screens/error_messages.h"
#include "catalog_program/screens/input_field.h"
#include "catalog_program/screens/text_display.h"
#include "catalog_program/screens/title_panel.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/window_layer.h"

namespace cp::test {

using tk::test::attrs;
using tk::test::cells;
using tk::test::error_of;

class ScreensTest : public tk::test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        reset_objects();
        reset_text_display();
        reset_input_field();
        reset_customer_form();
        reset_card_window();
        tk::ProgramHooks h;
        h.kind = tk::ProgramKind::catalog_program;
        h.push_object = [](const tk::Symbol& s) {
            if (auto k = object_kind(s)) push_object(*k);
        };
        h.remove_object = [](const tk::Symbol& s) {
            auto k = object_kind(s);
            return k && remove_object(*k);
        };
        h.show_instruction = [](const tk::Symbol& context) { return show_instruction(context); };
        h.error_text = error_text_catalog;
        h.return_to_state_field = return_to_state_field;
        tk::install_program_hooks(h);
        tk::set_menus_colors(0x07, 0x07, 0x0F, 0x70);
        tk::set_screen_colors(0x07, 0x07, 0x0F);
        ASSERT_TRUE(tk::define_error_dialogs());
    }
    void TearDown() override {
        reset_text_display();
        reset_customer_form();
        reset_card_window();
        reset_objects();
    }
    // A code as the event loop hands it on: to the newest object.
    void press(int code) {
        auto top = top_object();
        ASSERT_TRUE(top.has_value());
        route_event(*top, code);
    }
    void press_text(std::string_view text) {
        for (char c : text) press(static_cast<unsigned char>(c));
    }
    // The help line's two rows.
    static std::string help_row(int row) { return cells(21 + row, 1, 78); }
};

// Text padded with blanks to n characters.
inline std::string padded(std::string text, std::size_t n) {
    text.resize(n, ' ');
    return text;
}

}  // namespace cp::test
