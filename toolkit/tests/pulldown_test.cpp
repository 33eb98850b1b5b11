/*
 * Feeds key codes to the pulldown menu and checks which boxes and lists open, what the program
 * hooks are told and what stands on the screen. A test first calls kit() or catalog(), which
 * install recording hooks and build one of two menu trees. Keys then go through pulldown_key,
 * which moves along the bar, opens or closes nodes and passes choices to the hooks. Each bar item
 * has its own path of open nodes, innermost first, and this path can outlive the windows when the
 * bar moves away.
 */
#include "toolkit/menus/pulldown.h"

#include "runtime/keys.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/long_menu.h"
#include "toolkit/menus/menu_bar.h"
#include "toolkit/menus/short_menu.h"
#include "toolkit/tests/menu_trees.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/named_windows.h"

namespace tk::test {
namespace {

using namespace rt::key;
using Path = std::vector<PulldownNode>;

class Pulldown : public ToolkitTest {
protected:
    // The files text holds one name per line and fills the file lists, such as those of oPen and
    // cOpy. The hooks go in before the menu is built.
    void kit(const std::string& files = "ALPHA\nBETA\nGAMMA") {
        install_program_hooks(recording_hooks(calls, ProgramKind::kit));
        build_kit_menu(files);
    }
    void catalog() {
        install_program_hooks(recording_hooks(calls, ProgramKind::catalog_program));
        build_catalog_menu("Books\nGames\nTools", "UPS\nAIR", "Visa\nCheck");
        // Building the catalog menu already reports an instruction for the first bar item;
        // dropping it lets each test count from its own first key.
        calls.log.clear();
    }
    // Feeds the codes; gives what pulldown_key said to each, as "1" or "0".
    std::string drive(std::initializer_list<int> codes) {
        std::string said;
        // A '0' does not mean that nothing happened: a Down that moves within the Colors box also
        // gives 0. Tests therefore check the current item as well.
        for (int c : codes) said += pulldown_key(c) ? '1' : '0';
        return said;
    }
    // Reads the optional without a check, so a bar with a current item must exist before this is
    // called.
    Symbol bar_item() { return *highlighted_bar_item_text(); }
    std::optional<Symbol> highlighted_bar_item_text() {
        auto c = bar_current_item(kMainMenu);
        if (!c) return std::nullopt;
        return c->item;
    }
    // Asks the runtime and not the menu's path, so it can show a path that is kept while its
    // windows are closed. The name must already have a window number.
    bool is_open(const Symbol& name) { return rt::window_exists(*window_number(name)); }
    // The installed hooks keep using this object, so changing command_result after kit() changes
    // what later commands return.
    Calls calls;
};

TEST_F(Pulldown, KitBarAndFirstBoxOnScreen) {
    kit();
    EXPECT_EQ(cells(1, 3, 4), "File");
    EXPECT_EQ(drive({Enter}), "1");
    EXPECT_EQ(open_path("File"), (Path{box("File")}));
    EXPECT_EQ(cells(2, 2, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    // The literal is split because a hex escape takes in every hex digit that follows, and the C
    // of Create is one.
    EXPECT_EQ(cells(3, 2, 8), "\xB3" "Create\xB3");
    // The last three arguments are the normal, hot key and bar attributes; 'b' marks a cell under
    // the bar.
    EXPECT_EQ(attr_map(3, 3, 6, 7, 15, 112), "bbbbbb");
    EXPECT_EQ(current_window_name(), "File");
    EXPECT_EQ(highlighted_menu_item(), "Create");
}

TEST_F(Pulldown, TwoLevelRouting) {
    kit();
    // sYstem > Colors > Menu > Highlight, each box at its place.
    EXPECT_EQ(drive({Right, Enter, Enter, Down, Enter}), "11101");
    // The innermost box comes first, which is also the order in which Esc closes them.
    EXPECT_EQ(open_path("sYstem"), (Path{box("Menu"), box("Colors"), box("sYstem")}));
    EXPECT_EQ(cells(3, 10, 10), "\xB3" "Colors   ");
    EXPECT_EQ(cells(5, 18, 8), "\xB3Window\xB3");
    EXPECT_EQ(cells(8, 18, 11), "\xB3" "Screen   \xB3");
    // The bar goes from Screen to Highlight in two steps. Neither code counts as used, though both
    // move it.
    EXPECT_EQ(drive({Down, Down}), "00");  // moves only
    EXPECT_EQ(menu_current_item(NodeKind::short_menu, "Menu"), "Highlight");
    EXPECT_EQ(drive({Enter}), "1");
    EXPECT_EQ(calls.log, std::vector<std::string>{"command Highlight"});
    EXPECT_TRUE(is_open("Menu"));  // a command leaves its box open
    // Esc steps back one box at a time, then does nothing.
    EXPECT_EQ(drive({Esc}), "1");
    EXPECT_FALSE(is_open("Menu"));
    EXPECT_TRUE(is_open("Colors"));
    EXPECT_EQ(current_window_name(), "Colors");
    // The first two close Colors and sYstem; the third finds nothing open and still counts as
    // used.
    EXPECT_EQ(drive({Esc, Esc, Esc}), "111");
    EXPECT_TRUE(open_path("sYstem").empty());
    EXPECT_EQ(current_window_name(), kMainMenu);
    EXPECT_FALSE(is_open("sYstem"));
}

TEST_F(Pulldown, LeftAndRightKeepAndReopenPaths) {
    kit();
    // Enter opens the File box, then the hot key of oPen opens its list at once, without another
    // Enter.
    drive({Enter, 'p'});
    EXPECT_EQ(open_path("File"), (Path{list("oPen"), box("File")}));
    EXPECT_EQ(cells(6, 3, 5), "ALPHA");
    EXPECT_EQ(drive({Right}), "1");
    EXPECT_EQ(bar_item(), "sYstem");
    EXPECT_FALSE(is_open("File"));
    EXPECT_FALSE(is_open("oPen"));
    // Moving along the bar closed both windows but left the path as it was, so Left can open them
    // again in order.
    EXPECT_EQ(open_path("File"), (Path{list("oPen"), box("File")}));
    EXPECT_EQ(drive({Left}), "1");
    EXPECT_TRUE(is_open("File"));
    EXPECT_TRUE(is_open("oPen"));
    EXPECT_EQ(current_window_name(), "oPen");
    // For an open list this gives the name of the list, not the entry under its bar, which is
    // ALPHA.
    EXPECT_EQ(highlighted_menu_item(), "oPen");
    // Left on the first item wraps to Quit, which has no path.
    drive({Esc, Esc, Left});
    EXPECT_EQ(bar_item(), "Quit");
    EXPECT_EQ(drive({Right}), "1");
    EXPECT_EQ(bar_item(), "File");
}

TEST_F(Pulldown, ListBoxEntriesGoToTheProgram) {
    kit();
    // The list starts on ALPHA, so two steps reach the third entry.
    drive({Enter, 'p', Down, Down});
    EXPECT_EQ(pulldown_list_item("oPen"), "GAMMA");
    EXPECT_EQ(drive({Enter}), "1");
    EXPECT_EQ(calls.log, std::vector<std::string>{"list oPen: GAMMA"});
    // Choosing an entry does not close the list; only the Esc below steps back to the File box.
    EXPECT_TRUE(is_open("oPen"));
    EXPECT_EQ(drive({Esc}), "1");
    EXPECT_EQ(open_path("File"), (Path{box("File")}));
    EXPECT_EQ(menu_current_item(NodeKind::short_menu, "File"), "oPen");
}

TEST_F(Pulldown, HotKeysWithNothingOpen) {
    kit();
    EXPECT_EQ(drive({Up, Down}), "00");
    EXPECT_TRUE(open_path("File").empty());
    // From the bar, a hot key whose item has a box both moves there and opens the box.
    EXPECT_EQ(drive({'c'}), "1");
    EXPECT_EQ(open_path("Catalog"), (Path{box("Catalog")}));
    drive({Esc});
    // The quit item's hot key only moves there: there is nothing to choose.
    EXPECT_EQ(drive({'q'}), "0");
    EXPECT_EQ(bar_item(), "Quit");
    EXPECT_TRUE(calls.log.empty());
    EXPECT_EQ(drive({Enter}), "1");
    EXPECT_EQ(calls.log, std::vector<std::string>{"quit"});
}

TEST_F(Pulldown, BoxHotKeysChooseAtOnce) {
    kit();
    drive({'m'});
    // The hot key is the capital letter in "drive B:", and pressing it runs the command without
    // Enter.
    EXPECT_EQ(drive({'b'}), "1");
    EXPECT_EQ(calls.log, std::vector<std::string>{"command drive B:"});
    // A letter that matches no item is not used and leaves the bar on the last choice.
    EXPECT_EQ(drive({'x'}), "0");
    EXPECT_EQ(menu_current_item(NodeKind::short_menu, "Master"), "drive B:");
    // A failing command leaves the code unused and the menu as it was.
    calls.command_result = false;
    EXPECT_EQ(drive({'D'}), "0");
    EXPECT_EQ(open_path("Master"), (Path{box("Master")}));
}

TEST_F(Pulldown, FunctionKeysAreNoHotKeys) {
    kit();
    drive({Enter});
    // F1 is 0x150 ('P'), F2 0x141 ('A'), Shift-F1 0x151 ('Q').
    EXPECT_EQ(drive({F1, F2, ShiftF1}), "000");
    EXPECT_EQ(menu_current_item(NodeKind::short_menu, "File"), "Create");
    EXPECT_EQ(open_path("File"), (Path{box("File")}));
    drive({Esc});
    EXPECT_EQ(drive({ShiftF1}), "0");
    EXPECT_EQ(bar_item(), "File");
    drive({Enter, 'p'});
    EXPECT_EQ(drive({0x142, F1}), "00");  // 'B', 'P' do not search the list
    EXPECT_EQ(pulldown_list_item("oPen"), "ALPHA");
    // PgDn is still acted on inside a list: with three entries it goes straight to the last.
    EXPECT_EQ(drive({PgDn}), "1");
    EXPECT_EQ(pulldown_list_item("oPen"), "GAMMA");
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(Pulldown, BarHotKeyThatReopensAPathRunsNothing) {
    kit();
    drive({Enter});  // File open on Create
    drive({Right});  // sYstem, File's path kept
    // The key is used up by reopening the path. Passing it on to the box as a choice would run
    // Create, which the empty log rules out.
    EXPECT_EQ(drive({'f'}), "1");
    EXPECT_TRUE(is_open("File"));
    EXPECT_TRUE(calls.log.empty());
    // With an empty path the hot key opens the box as Enter would.
    drive({Esc, Right});
    EXPECT_EQ(drive({'f'}), "1");
    EXPECT_TRUE(is_open("File"));
    EXPECT_TRUE(calls.log.empty());
}

TEST_F(Pulldown, MissingCategoriesAndHalfReopenedPaths) {
    kit();
    drive({'c', 'p'});
    // The list has no entries yet, so the program is told that it is missing and the path stays at
    // the Catalog box.
    EXPECT_EQ(calls.log, std::vector<std::string>{"missing Product Entry"});
    EXPECT_EQ(open_path("Catalog"), (Path{box("Catalog")}));
    load_list_box("Product Entry", "Shoes\nHats");
    calls.log.clear();
    EXPECT_EQ(drive({'p'}), "1");
    EXPECT_EQ(open_path("Catalog"), (Path{list("Product Entry"), box("Catalog")}));
    EXPECT_EQ(cells(7, 21, 5), "Shoes");
    drive({Right});
    load_list_box("Product Entry", "");  // the catalog was closed meanwhile
    // Coming back opens the Catalog box first and then finds its list empty. The path is cut back
    // to what did open, so the next Esc closes Catalog and not a list that is not there.
    drive({Left});
    EXPECT_EQ(calls.log, std::vector<std::string>{"missing Product Entry"});
    EXPECT_TRUE(is_open("Catalog"));
    EXPECT_EQ(open_path("Catalog"), (Path{box("Catalog")}));
    EXPECT_EQ(drive({Esc}), "1");
    EXPECT_FALSE(is_open("Catalog"));
    EXPECT_EQ(current_window_name(), kMainMenu);
}

TEST_F(Pulldown, ClosingGoesOnPastAClosedNode) {
    kit();
    drive({Enter, 'p'});
    // The path still names the list although its window is gone. Leaving File must pass over it
    // and close the box beneath.
    close_list("oPen");  // closed behind the menu's back
    drive({Right});
    EXPECT_FALSE(is_open("File"));
    EXPECT_EQ(current_window_name(), kMainMenu);
}

TEST_F(Pulldown, HandlersFeedKeysBack) {
    kit();
    ProgramHooks h = recording_hooks(calls, ProgramKind::kit);
    h.command = [this](const Symbol& s) {
        calls.log.push_back("command " + s);
        set_box_item_text("sYstem", "Keyboard", ": " + s);
        // The handler calls pulldown_key while the outer pulldown_key is still running. The
        // Keyboard box is therefore closed before the command returns, and the outer call must
        // cope with that.
        return pulldown_key(Esc);
    };
    install_program_hooks(h);
    // These hot keys open sYstem, then Keyboard, then choose Sprint.
    drive({'y', 'k', 's'});
    EXPECT_EQ(calls.log, std::vector<std::string>{"command Sprint"});
    EXPECT_EQ(open_path("sYstem"), (Path{box("sYstem")}));
    EXPECT_FALSE(is_open("Keyboard"));
    EXPECT_EQ(cells(4, 10, 24), "\xB3Keyboard : Sprint     \xB3");
}

TEST_F(Pulldown, RedisplayDrawsTheOpenPathInNewColours) {
    kit();
    drive({Enter, 'p'});
    set_menus_colors(0x17, 0x1E, 0x1F, 0x4F);
    // Setting colours alone does not repaint; this call redraws the bar, the box and the list,
    // with the list still in front.
    ASSERT_TRUE(redisplay_main_menu());
    EXPECT_EQ(attr_map(1, 1, 8, 0x17, 0x1F, 0x4F), "  bbbb  ");
    EXPECT_EQ(attr_map(4, 3, 6, 0x17, 0x1F, 0x4F), "bbbbbb");  // oPen in the File box
    EXPECT_EQ(attr_map(6, 3, 5, 0x17, 0x1F, 0x4F), "bbbbb");   // the list on top
    EXPECT_EQ(rt::screen_cell(5, 2).attr, 0x1E);
    EXPECT_EQ(current_window_name(), "oPen");
    auto colours = get_menus_colors();
    // Here highlight is the third value passed to set_menus_colors, while in the list colours
    // below it is the fourth, the bar.
    EXPECT_EQ(colours->highlight, 0x1F);
    EXPECT_EQ(get_list_colors("Menu")->highlight, 0x4F);
}

TEST_F(Pulldown, MenuStatesForSettings) {
    kit();
    // The state can be set without opening the box. The same call fails for a list, even for an
    // entry it holds.
    EXPECT_TRUE(set_menu_state(NodeKind::short_menu, "Master", "drive A:"));
    EXPECT_FALSE(set_menu_state(NodeKind::long_menu, "oPen", "BETA"));
    EXPECT_FALSE(menu_current_item(NodeKind::long_menu, "oPen"));
    auto states = menu_state(NodeKind::short_menu);
    ASSERT_EQ(states.size(), 9u);
    EXPECT_EQ(states.front().box, "File");
    EXPECT_EQ(states.back().box, "Master");
    EXPECT_EQ(states.back().item, "drive A:");
    EXPECT_TRUE(menu_state(NodeKind::action).empty());
    EXPECT_EQ(pulldown_list_count("oPen"), 3);
    EXPECT_EQ(pulldown_list_count("Product Entry"), 0);
    // Each entry ends with a newline, including the last, which had none in the text passed in.
    EXPECT_EQ(pulldown_list_text("cOpy"), "ALPHA\nBETA\nGAMMA\n");
}

TEST_F(Pulldown, CatalogProgramTree) {
    catalog();
    // The bar's first item tells its instruction on start-up.
    EXPECT_EQ(bar_item(), "Colors");
    EXPECT_EQ(drive({Enter}), "1");
    EXPECT_EQ(calls.log, std::vector<std::string>{"instruction Window"});
    EXPECT_EQ(cells(3, 1, 8), "\xB3Window\xB3");
    calls.log.clear();
    EXPECT_EQ(drive({Esc}), "1");
    EXPECT_EQ(calls.log, std::vector<std::string>{"instruction Colors"});
    calls.log.clear();
    // N runs News at once; S opens the category list under Select.
    EXPECT_EQ(drive({'n'}), "1");
    // News has no box: moving there tells its instruction, then its command runs under the same
    // key.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"instruction News", "command News"}));
    calls.log.clear();
    EXPECT_EQ(drive({'s'}), "1");
    // This list hangs straight from the bar, so the path holds no box.
    EXPECT_EQ(open_path("Select"), (Path{list("Select")}));
    EXPECT_EQ(cells(3, 36, 5), "Books");
    EXPECT_EQ(drive({Down, Enter}), "11");
    // The three keys since the log was cleared leave one instruction: stepping to Games adds none
    // of its own.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"instruction Select", "list Select: Games"}));
    calls.log.clear();
    // Invoice > Prepare > Shipping, then the entry.
    EXPECT_EQ(drive({Esc, Right, Enter, Enter, 's'}), "11111");
    EXPECT_EQ(open_path("Invoice"), (Path{list("Shipping"), box("Prepare"), box("Invoice")}));
    EXPECT_EQ(cells(8, 54, 3), "UPS");
    EXPECT_EQ(drive({Down, Enter}), "11");
    EXPECT_EQ(calls.log.back(), "list Shipping: AIR");
    EXPECT_EQ(drive({Esc, Esc}), "11");
    // The box that stays tells the instruction of its current item.
    EXPECT_EQ(calls.log.back(), "instruction Prepare");
    EXPECT_EQ(open_path("Invoice"), (Path{box("Invoice")}));
}

TEST_F(Pulldown, CatalogProgramFunctionKeysOnTheBar) {
    catalog();
    // Shift-F1 (0x151 'Q') and 0x153 ('S') move nothing on the bar.
    EXPECT_EQ(drive({ShiftF1, 0x153}), "00");
    EXPECT_EQ(bar_item(), "Colors");
    EXPECT_TRUE(open_path("Select").empty());
}

TEST_F(Pulldown, CatalogProgramShowsInstructionsAfterEachMove) {
    catalog();
    drive({Right, Right, Right, Enter});
    EXPECT_EQ(calls.log, (std::vector<std::string>{"instruction News", "instruction Select",
                                                   "instruction Invoice", "instruction Prepare"}));
    calls.log.clear();
    // Down goes to View and Right to Quit. Left reports twice: Invoice on the bar, then View,
    // because the reopened box kept its item.
    drive({Down, Right, Left});
    EXPECT_EQ(calls.log, (std::vector<std::string>{"instruction View", "instruction Quit",
                                                   "instruction Invoice", "instruction View"}));
}

// A command or a list entry that reports an error and fails: the dialog is
// the newest window and stays whole, and what lay beneath it comes back when
// it closes. Each box overlaps the dialog at columns 25-54, rows 6-13.
TEST_F(Pulldown, AFailedChoiceLeavesItsErrorDialogOnTop) {
    struct Case {
        ProgramKind program;
        std::vector<int> moves;  // before the Enter that chooses
    };
    const std::vector<Case> cases = {
        {ProgramKind::kit, {'m', Down}},                       // Master > drive A:
        {ProgramKind::catalog_program, {'i', Down}},           // Invoice > View
        {ProgramKind::catalog_program, {'i', Down, Down, Enter, Down}},  // Invoice > Output > File
        {ProgramKind::catalog_program, {'s'}},                 // an entry of the Select list
    };
    for (const auto& c : cases) {
        // The fixture is set up once for the whole test, so each case starts the screen and the
        // toolkit afresh itself.
        rt::start_headless();
        reset_toolkit();
        if (c.program == ProgramKind::kit)
            kit();
        else
            catalog();
        ProgramHooks h = recording_hooks(calls, c.program);
        h.command = [](const Symbol&) { return !report_error(3034); };
        h.list_box_action = [](const Symbol&, const std::string&) { return !report_error(3034); };
        install_program_hooks(h);
        // The reset comes first, so the dialogs are defined again here, before a handler reports
        // an error.
        ASSERT_TRUE(define_error_dialogs());
        for (int code : c.moves) pulldown_key(code);
        // The picture is taken after the moves and before the choice, so it must match the screen
        // exactly once the dialog is gone.
        std::vector<std::string> before;
        for (int r = 0; r < rt::kScreenRows; ++r) before.push_back(rt::screen_row(r));

        pulldown_key(Enter);
        const std::string across(28, '\xC4');
        // Two corners and 28 line cells make 30 columns, 25 to 54; any box drawn over the dialog
        // would break this edge.
        EXPECT_EQ(cells(6, 25, 30), "\xDA" + across + "\xBF");
        for (int r = 7; r < 13; ++r) EXPECT_EQ(cells(r, 25, 1) + cells(r, 54, 1), "\xB3\xB3") << r;
        EXPECT_EQ(cells(13, 25, 30), "\xC0" + across + "\xD9");
        EXPECT_EQ(current_window_name(), kOkDialog);

        error_dialog_key(Enter);  // no object stack here: only the dialog goes
        for (int r = 0; r < rt::kScreenRows; ++r) EXPECT_EQ(rt::screen_row(r), before[static_cast<std::size_t>(r)]) << r;
    }
}

TEST_F(Pulldown, CreatingTheBar) {
    kit();
    EXPECT_EQ(window_position(kMainMenu), std::make_pair(0, 0));
    EXPECT_FALSE(create_menu_bar("other", ",", 0, 0, "Menu"));
    // Starts over to build the bar by hand, which takes colours, hooks and then the bar. With Quit
    // as its one item, Enter reaches the quit hook at once.
    reset_toolkit();
    set_menus_colors(7, 7, 15, 112);
    install_program_hooks(recording_hooks(calls, ProgramKind::kit));
    ASSERT_TRUE(make_main_menu("Quit"));
    EXPECT_EQ(drive({Enter}), "1");
    EXPECT_EQ(calls.log, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace tk::test
