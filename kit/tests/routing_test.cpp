// Which handler gets a key, by the kind of the newest object; the help keys
// caught for the menu and the editor; the object stack itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/menu_tree.h"
#include "kit/routing.h"
#include "kit/tests/kit_fixture.h"
#include "runtime/keys.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/menus/window_layer.h"

namespace kit::test {
namespace {

using rt::key::F1;
using rt::key::ShiftF1;

class Routing : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        WorkingScreens s;
        // The lambdas read the fixture's members at call time, so a test can clear section or
        // edline after SetUp and the next route sees it. An empty name stands for nothing open.
        s.current_editor_section = [this]() -> std::optional<tk::Symbol> {
            if (section.empty()) return std::nullopt;
            return section;
        };
        s.section_editor_key = [this](const tk::Symbol& sec, int code) { return log("editor " + sec, code); };
        s.current_edline_name = [this]() -> std::optional<tk::Symbol> {
            if (edline.empty()) return std::nullopt;
            return edline;
        };
        s.edline_key = [this](const tk::Symbol& e, int code) { return log("edline " + e, code); };
        s.help_viewer_key = [this](int code) { return log("help", code); };
        s.revise_key = [this](int code) { return log("revise", code); };
        s.index_key = [this](int code) { return log("index", code); };
        s.open_index = [this] { return log("open index", 0); };
        // Its answer comes from topic_shown and not from handler_result, so a missing topic can be
        // tested apart from a failing handler.
        s.show_help_topic = [this](const std::string& topic) {
            calls.push_back("topic " + topic);
            return topic_shown;
        };
        install_screens(s);
        tk::set_menus_colors(7, 7, 15, 112);
        tk::set_screen_colors(7, 7, 15);
        ASSERT_TRUE(tk::define_error_dialogs());
        for (const auto& step : menu_tree_steps()) ASSERT_TRUE(step.run()) << step.what;
        push_object(ObjectKind::pulldn);
    }

    // Records the handler's name and the key in hexadecimal, so F1 in the editor gives "editor
    // Title 150" and the letter a gives 61. Code 0 means no key, and the name then stands alone,
    // as for "open index".
    bool log(const std::string& who, int code) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", code);
        calls.push_back(who + (code ? std::string(" ") + hex : ""));
        return handler_result;
    }

    std::vector<std::string> calls;
    tk::Symbol section = "Title";
    tk::Symbol edline = "Create";
    bool handler_result = true;
    bool topic_shown = true;
};

TEST_F(Routing, EachKindGoesToItsHandler) {
    struct Case {
        ObjectKind kind;
        int code;
        std::string call;
    };
    // Shift-F1 opens the index from the menu and the editor, but the edit line, help, product and
    // index screens get it as a key of their own. F1 on the menu asks for the topic of the
    // highlighted item, which is File at the start.
    const std::vector<Case> cases = {
        {ObjectKind::pulldn, ShiftF1, "open index"},
        {ObjectKind::editor, ShiftF1, "open index"},
        {ObjectKind::editor, F1, "editor Title 150"},
        {ObjectKind::editor, 'a', "editor Title 61"},
        {ObjectKind::edline, ShiftF1, "edline Create 151"},
        {ObjectKind::edline, rt::key::Enter, "edline Create D"},
        {ObjectKind::help, ShiftF1, "help 151"},
        {ObjectKind::help, F1, "help 150"},
        {ObjectKind::product, ShiftF1, "revise 151"},
        {ObjectKind::product, rt::key::F2, "revise 141"},
        {ObjectKind::index, ShiftF1, "index 151"},
        {ObjectKind::index, rt::key::Down, "index 106"},
        {ObjectKind::pulldn, F1, "topic File"},
    };
    for (const Case& c : cases) {
        calls.clear();
        EXPECT_TRUE(route_event(c.kind, c.code)) << c.call;
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
    }
}

TEST_F(Routing, AFailingHandlerFailsTheRoute) {
    handler_result = false;
    for (ObjectKind kind : {ObjectKind::editor, ObjectKind::edline, ObjectKind::help, ObjectKind::product,
                            ObjectKind::index, ObjectKind::pulldn}) {
        calls.clear();
        EXPECT_FALSE(route_event(kind, ShiftF1));
        // Exactly one call: after a handler fails, no other one is tried.
        EXPECT_EQ(calls.size(), 1u);
    }
}

TEST_F(Routing, NoOpenEditorOrEditLineFails) {
    section.clear();
    edline.clear();
    EXPECT_FALSE(route_event(ObjectKind::editor, 'x'));
    EXPECT_FALSE(route_event(ObjectKind::edline, 'x'));
    // The route fails before the key handler is called, so there is no call with an empty name.
    EXPECT_TRUE(calls.empty());
}

TEST_F(Routing, EmptyPartsFail) {
    // Replaces the fixture's screens with empty ones; the route must answer false instead of
    // calling a function that is not there.
    install_screens({});
    for (ObjectKind kind : {ObjectKind::editor, ObjectKind::edline, ObjectKind::help, ObjectKind::product,
                            ObjectKind::index})
        EXPECT_FALSE(route_event(kind, 'x'));
    // The menu is tried with Shift-F1 alone because that key needs the open_index part; keys such
    // as Right go to the pull-down manager, which works without any screens.
    EXPECT_FALSE(route_event(ObjectKind::pulldn, ShiftF1));
}

TEST_F(Routing, MenuKeysReachThePulldownManager) {
    // Right moves the highlight from File to sYstem, Enter opens that box on its item Colors, and
    // F1 then asks for the topic Colors. The menu keys leave no entry in calls, so the topic is
    // the only one.
    EXPECT_TRUE(route_event(ObjectKind::pulldn, rt::key::Right));
    EXPECT_EQ(tk::highlighted_menu_item(), "sYstem");
    EXPECT_TRUE(route_event(ObjectKind::pulldn, rt::key::Enter));
    EXPECT_EQ(tk::highlighted_menu_item(), "Colors");
    EXPECT_TRUE(route_event(ObjectKind::pulldn, F1));
    EXPECT_EQ(calls, std::vector<std::string>{"topic Colors"});
}

TEST_F(Routing, F1WithoutTopicGoesOnToTheMenu) {
    topic_shown = false;
    // The pull-down manager has no use for F1.
    EXPECT_FALSE(route_event(ObjectKind::pulldn, F1));
    // The topic is asked for once, and the stack still holds just the menu: neither a help screen
    // nor an error dialog was opened.
    EXPECT_EQ(calls, std::vector<std::string>{"topic File"});
    EXPECT_EQ(objects_on_screen(), std::vector<ObjectKind>{ObjectKind::pulldn});
}

TEST_F(Routing, ErrorDialogTakesItsKeys) {
    ASSERT_TRUE(tk::report_error(3030));
    EXPECT_EQ(top_object(), ObjectKind::error);
    // Shift-F1 is the dialog's own key here: it has no use for it.
    EXPECT_FALSE(route_event(ObjectKind::error, ShiftF1));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(route_event(ObjectKind::error, rt::key::Esc));
    // Esc closes the dialog and takes its object off the stack, so keys go to the menu again.
    EXPECT_EQ(top_object(), ObjectKind::pulldn);
}

TEST(ObjectStack, RemovesTheNewestOfAKindOnly) {
    // These tests run without the fixture, so the stack must be emptied here of what an earlier
    // test left.
    reset_objects();
    EXPECT_FALSE(top_object());
    EXPECT_FALSE(remove_object(ObjectKind::editor));
    push_object(ObjectKind::pulldn);
    push_object(ObjectKind::editor);
    push_object(ObjectKind::edline);
    push_object(ObjectKind::editor);
    push_object(ObjectKind::error);
    EXPECT_TRUE(remove_object(ObjectKind::editor));
    // Listed newest first. Of the two editors the later one went, although the error above it was
    // newer; the editor below the edit line stays.
    EXPECT_EQ(objects_on_screen(), (std::vector<ObjectKind>{ObjectKind::error, ObjectKind::edline,
                                                            ObjectKind::editor, ObjectKind::pulldn}));
    EXPECT_TRUE(remove_object(ObjectKind::edline));
    EXPECT_EQ(top_object(), ObjectKind::error);
    EXPECT_FALSE(remove_object(ObjectKind::index));
    // Asking for a kind that is not on the stack changes nothing: error, editor and pulldn remain.
    EXPECT_EQ(objects_on_screen().size(), 3u);
}

TEST(ObjectStack, SymbolsOfTheKinds) {
    for (ObjectKind k : {ObjectKind::pulldn, ObjectKind::editor, ObjectKind::help, ObjectKind::product,
                         ObjectKind::error, ObjectKind::edline, ObjectKind::index})
        EXPECT_EQ(object_kind(object_symbol(k)), k);
    // The symbol text is pinned for one kind as well, since the round trip above would also pass
    // with other names.
    EXPECT_EQ(object_symbol(ObjectKind::error), "s_error");
    EXPECT_FALSE(object_kind("s_other"));
}

}  // namespace
}  // namespace kit::test
