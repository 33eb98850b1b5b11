/*
 * Opens dialogs with report_error, answers them with key codes, and compares the screen cells, the
 * object stack and the calls the hooks recorded. A dialog test first installs hooks, mostly
 * through kit() or catalog_program(), which also define the dialogs that report_error shows. The
 * hooks do no real work: they note their arguments in the fixture's members and return a result
 * the test can rely on. The last test needs none of this and reads the kit's message table
 * directly.
 */
#include "toolkit/dialogs/error_dialog.h"

#include <vector>

#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/kit_errors/kit_error_table.h"
#include "toolkit/menus/long_menu.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/windows/wait_window.h"
#include "toolkit/menus/window_layer.h"

namespace tk::test {
namespace {

using Lines = std::vector<std::string>;

class ErrorDialog : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // highlight() depends on these values: 0x07 is a plain cell and 0x70 the bar, so the two
        // places must change together.
        set_menus_colors(0x07, 0x07, 0x0F, 0x70);
        set_screen_colors(0x07, 0x07, 0x0F);
    }
    // The hooks capture this and are kept in a static store, so they may be called only while this
    // fixture lives; each dialog test therefore installs its own.
    ProgramHooks hooks(ProgramKind kind) {
        ProgramHooks h;
        h.kind = kind;
        h.push_object = [this](const Symbol& k) { stack.push_back(k); };
        h.remove_object = [this](const Symbol& k) {
            for (auto it = stack.rbegin(); it != stack.rend(); ++it)
                if (*it == k) {
                    // A reverse iterator's base() points one element further on, so the step with
                    // next is needed to erase the match itself. The search runs from the back,
                    // which removes the newest object of the kind.
                    stack.erase(std::next(it).base());
                    return true;
                }
            return false;
        };
        h.command = [this](const Symbol& item) {
            // The item is recorded whatever the result, so a test can make the command fail and
            // still see that it ran.
            commands.push_back(item);
            return command_result;
        };
        return h;
    }
    // With define false the hooks are installed but the dialogs stay undefined, for the test of
    // that case.
    void kit(bool define = true) {
        ProgramHooks h = hooks(ProgramKind::kit);
        h.error_text = error_text;
        h.recover_catalog_db = [this](const Symbol& name) {
            recovered.push_back(name);
            return true;
        };
        install_program_hooks(h);
        if (define) {
            // A failed ASSERT_TRUE returns from this helper only, and the calling test goes on.
            ASSERT_TRUE(define_error_dialogs());
        }
    }
    // Without a table the error_text hook stays empty, and the message comes from the policy's
    // fallback prefix.
    void catalog_program(std::function<std::string(int)> table = {}) {
        ProgramHooks h = hooks(ProgramKind::catalog_program);
        h.error_text = std::move(table);
        h.return_to_state_field = [this] {
            ++state_field;
            // Failing on purpose: the answer to 3035 has to succeed all the same.
            return false;
        };
        install_program_hooks(h);
        ASSERT_TRUE(define_error_dialogs());
    }
    // The message rows of the dialog at (25, 6), blanks on the right cut.
    Lines text() {
        Lines lines;
        for (int r = 7; r < 12; ++r) {
            std::string row = cells(r, 26, 28);
            // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
            // row is erased and then skipped. Blank rows between lines would therefore go
            // unnoticed.
            row.erase(row.find_last_not_of(' ') + 1);
            if (!row.empty()) lines.push_back(row);
        }
        return lines;
    }
    // Fourteen columns hold the widest pair: RECOVER, two blanks and ABORT.
    std::string buttons() { return cells(12, 26, 14); }
    // One character per cell of the button row, b where the bar lies.
    std::string highlight() { return attr_map(12, 26, 14, 0x07, -1, 0x70); }
    // Looks at the top left corner of the frame only, so a dialog standing elsewhere would not
    // count.
    bool dialog_shown() { return cells(6, 25, 1) == "\xDA"; }
    bool key(int code) { return error_dialog_key(code); }

    std::vector<Symbol> stack;
    std::vector<Symbol> commands;
    std::vector<Symbol> recovered;
    bool command_result = true;
    int state_field = 0;
};

TEST_F(ErrorDialog, KitShowsTheWrappedTextAndOk) {
    kit();
    ASSERT_TRUE(report_error(3026));
    EXPECT_EQ(stack, std::vector<Symbol>{"s_error"});
    // The frame spans columns 25 to 54 and rows 6 to 13, leaving 28 columns for text.
    EXPECT_EQ(cells(6, 25, 30), "\xDA" + std::string(28, '\xC4') + "\xBF");
    EXPECT_EQ(cells(13, 25, 30), "\xC0" + std::string(28, '\xC4') + "\xD9");
    EXPECT_EQ(cells(9, 25, 1), "\xB3");
    EXPECT_EQ(cells(9, 54, 1), "\xB3");
    // The first line is exactly 28 characters long, so it shows that a full line is not broken
    // early.
    EXPECT_EQ(text(), (Lines{"Operation aborted--No letter", "head defined for invoice."}));
    EXPECT_EQ(buttons(), "OK            ");
    EXPECT_EQ(highlight(), "bb            ");
    // One cell to the left of the frame and one below it, to catch a dialog drawn too large.
    EXPECT_EQ(rt::screen_cell(6, 24).ch, ' ');
    EXPECT_EQ(rt::screen_cell(14, 25).ch, ' ');

    ASSERT_TRUE(key(rt::key::Enter));
    EXPECT_TRUE(stack.empty());
    EXPECT_FALSE(dialog_shown());
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(open_error_dialogs(), 0);
}

TEST_F(ErrorDialog, TextsWrapAtBlanksToTwentyEightColumns) {
    kit();
    struct Case {
        int code;
        Lines lines;
    };
    // The text for 3012 has two blanks after "ON", and both stay, since they fall inside a line.
    const Case cases[] = {
        {1315, {"Unable to open the indicated", "database in the given place."}},
        {3008, {"A semi colon, ';' is", "expected somewhere on this", "line."}},
        {3016, {"There should be a colon,", "':', somewhere in this text."}},
        {3009, {"Tax or shipping for this", "state has already been", "specified."}},
        {7021, {"Drive is not ready."}},
        {3012, {"The preposition \"ON\"  is", "missing."}},
        {1208, {"Error No : 1208"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(report_error(c.code));
        EXPECT_EQ(text(), c.lines) << c.code;
        // Dialogs stack, so each one is answered before the next case opens its own.
        ASSERT_TRUE(key(rt::key::Esc));
    }
}

TEST_F(ErrorDialog, CatalogProgramTextsAndFallback) {
    catalog_program([](int code) {
        if (code == 3036) return std::string("No check or credit card numbers. Select Invoice\\Prepare");
        return "Error no : " + std::to_string(code);
    });
    ASSERT_TRUE(report_error(3036));
    EXPECT_EQ(text(), (Lines{"No check or credit card", "numbers. Select", "Invoice\\Prepare"}));
    key(rt::key::Esc);

    catalog_program();  // no table of its own: the fallback
    report_error(1208);
    EXPECT_EQ(text(), Lines{"Error no : 1208"});
}

TEST_F(ErrorDialog, KindsInEachProgram) {
    kit();
    struct Case {
        int code;
        const char* buttons;
        const char* highlight = "";
    };
    // Code 10 offers RETRY in both programs; the policy's retry_printer decides only whether that
    // button then runs a command.
    for (const Case& c : {Case{7021, "RETRY  ABORT  ", "bbbbb         "}, Case{10, "RETRY  ABORT  ", "bbbbb         "},
                          Case{1317, "RECOVER  ABORT", "bbbbbbb       "}, Case{3030, "OK            ", "bb            "}}) {
        report_error(c.code);
        EXPECT_EQ(buttons(), c.buttons) << c.code;
        EXPECT_EQ(highlight(), c.highlight) << c.code;
        key(rt::key::Esc);
    }
    catalog_program();
    // The highlight is not compared in this loop, so the cases leave it at its default.
    for (const Case& c : {Case{7021, "OK            "}, Case{1317, "OK            "}, Case{10, "RETRY  ABORT  "}}) {
        report_error(c.code);
        EXPECT_EQ(buttons(), c.buttons) << c.code;
        key(rt::key::Esc);
    }
    // Each dialog above was left with Esc, even those with RETRY highlighted, so no command may
    // have run.
    EXPECT_TRUE(commands.empty());
}

TEST_F(ErrorDialog, APolicyOfItsOwnOverridesTheKinds) {
    ProgramHooks h = hooks(ProgramKind::kit);
    ProgramPolicy policy = default_policy(ProgramKind::kit);
    policy.recover_invalid_database = false;
    // No error_text hook is set here, so the message is this prefix followed by the code. The kind
    // is still the kit, which shows that the policy decides and not the kind.
    policy.fallback_error_prefix = "Fault ";
    h.policy = policy;
    install_program_hooks(h);
    ASSERT_TRUE(define_error_dialogs());
    report_error(1317);
    EXPECT_EQ(buttons(), "OK            ");
    EXPECT_EQ(text(), Lines{"Fault 1317"});
}

TEST_F(ErrorDialog, RetryRunsTheHighlightedMasterCommand) {
    kit();
    ASSERT_TRUE(define_menu_box("Master", "drive A:\ndrive B:\nDirectory", 9, 11));
    // Makes the second item current, so that the RETRY below cannot pass merely by taking the
    // first.
    ASSERT_TRUE(set_menu_state(NodeKind::short_menu, "Master", "drive B:"));

    report_error(7021);
    EXPECT_TRUE(key(rt::key::Esc));  // RETRY highlighted, Esc repeats nothing
    EXPECT_TRUE(commands.empty());

    report_error(7021);
    EXPECT_TRUE(key(rt::key::Left));  // wraps to ABORT
    // ABORT starts at column 7, after the five letters of RETRY and two blanks.
    EXPECT_EQ(highlight(), "       bbbbb  ");
    EXPECT_TRUE(key(rt::key::Enter));
    EXPECT_TRUE(commands.empty());

    // The choice belongs to the dialog kind and outlasts closing, so this dialog opens where the
    // last one was left.
    report_error(7021);  // ABORT is still the highlighted button
    EXPECT_EQ(highlight(), "       bbbbb  ");
    EXPECT_TRUE(key(rt::key::Right));
    EXPECT_EQ(highlight(), "bbbbb         ");
    command_result = false;
    EXPECT_FALSE(key(rt::key::Enter));  // the command's result is the answer's
    EXPECT_EQ(commands, std::vector<Symbol>{"drive B:"});
    // The dialog is closed and its object removed even though the command failed.
    EXPECT_TRUE(stack.empty());

    report_error(10);  // RETRY in the kit only after 7021
    EXPECT_TRUE(key(rt::key::Enter));
    // Still the one command from before: Enter on RETRY succeeded, but ran nothing.
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(ErrorDialog, RecoverRebuildsTheHighlightedCatalog) {
    kit();
    define_list_box("oPen", 10);
    ASSERT_TRUE(load_list_box("oPen", "SHOP\nSTORE"));
    // The catalog to rebuild is the current entry of the oPen list, so the second entry is chosen
    // to tell it from the default.
    ASSERT_TRUE(set_list_state("oPen", "STORE"));
    report_error(1317);
    EXPECT_EQ(text(), Lines{"Database marked as invalid."});
    EXPECT_TRUE(key(rt::key::Enter));
    EXPECT_EQ(recovered, std::vector<Symbol>{"STORE"});

    report_error(1317);
    // Down moves between the buttons just as Right does.
    key(rt::key::Down);
    EXPECT_EQ(highlight(), "         bbbbb");
    EXPECT_TRUE(key(rt::key::Enter));
    EXPECT_EQ(recovered.size(), 1u);
}

TEST_F(ErrorDialog, OtherKeysChangeNothing) {
    kit();
    EXPECT_FALSE(key(rt::key::Right));  // no dialog
    EXPECT_FALSE(key(rt::key::Esc));
    report_error(7021);
    // The braces make 'R' an int: the element type of the list can be deduced only if all its
    // values have one type. R is also the first letter of RETRY, so this shows that letters do not
    // choose a button.
    for (int code : {int{'R'}, 0x150, 0x141, rt::key::PgDn}) {
        EXPECT_FALSE(key(code)) << code;
        EXPECT_EQ(highlight(), "bbbbb         ");
    }
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_TRUE(dialog_shown());
}

TEST_F(ErrorDialog, KitClosesThePleaseWaitWindowFirst) {
    kit();
    define_wait_position("product_entry", 0, 3);
    ASSERT_TRUE(open_wait_window("product_entry"));
    report_error(3024);
    // The wait window was placed at column 0, row 3, so its text stood one cell further in, at row
    // 4, column 1.
    EXPECT_EQ(cells(4, 1, 11), std::string(11, ' '));
    EXPECT_TRUE(dialog_shown());
}

TEST_F(ErrorDialog, CatalogProgramLeavesThePleaseWaitWindow) {
    catalog_program();
    define_window("display", 40, 5, rt::kSingleFrame, "", 255, kWindowColours);
    // This program's policy lets the wait window open only over a current window, so one is opened
    // first, at row 18 and clear of the cells checked.
    open_window("display", 30, 18);
    define_wait_position("product", 0, 5);
    ASSERT_TRUE(open_wait_window("product"));
    report_error(3034);
    EXPECT_EQ(cells(6, 1, 11), "Please wait");
}

TEST_F(ErrorDialog, CatalogProgramAnswers) {
    catalog_program();
    report_error(3035);
    EXPECT_TRUE(key(rt::key::Enter));  // the form's failure is ignored
    EXPECT_EQ(state_field, 1);
    report_error(3034);
    key(rt::key::Enter);
    // Unchanged, because only 3035 leads to the state field; the next case shows that Esc does not
    // lead there either.
    EXPECT_EQ(state_field, 1);
    report_error(3035);
    key(rt::key::Esc);
    EXPECT_EQ(state_field, 1);

    report_error(10);
    EXPECT_TRUE(key(rt::key::Enter));
    // Here RETRY passes the fixed name Printer, while the kit's RETRY on 7021 passes the current
    // item of the Master box.
    EXPECT_EQ(commands, std::vector<Symbol>{"Printer"});
    report_error(10);
    key(rt::key::Right);
    key(rt::key::Enter);
    EXPECT_EQ(commands.size(), 1u);
}

// Typing goes nowhere while a dialog waits: no cursor shows until the last
// dialog is answered, and then the cursor is as the program last set it.
TEST_F(ErrorDialog, NoCursorWhileADialogWaits) {
    catalog_program();
    rt::show_cursor(true);
    report_error(3035);
    // Two dialogs wait, so answering the newer one must leave the cursor off.
    report_error(3034);
    EXPECT_FALSE(rt::screen_image().cursor_on);
    key(rt::key::Enter);
    EXPECT_FALSE(rt::screen_image().cursor_on);
    key(rt::key::Esc);
    EXPECT_TRUE(rt::screen_image().cursor_on);
    report_error(3034);
    // A setting made while a dialog waits is kept for later: the cursor was on when the dialog
    // opened, yet stays off after the answer.
    rt::show_cursor(false);  // the screen beneath closed meanwhile
    key(rt::key::Enter);
    EXPECT_FALSE(rt::screen_image().cursor_on);
}

TEST_F(ErrorDialog, NewestDialogIsAnsweredFirst) {
    kit();
    define_menu_box("Master", "drive A:\ndrive B:\nDirectory", 9, 11);
    report_error(7021);
    report_error(3026);
    EXPECT_EQ(stack.size(), 2u);
    EXPECT_EQ(text(), (Lines{"Operation aborted--No letter", "head defined for invoice."}));
    EXPECT_TRUE(key(rt::key::Right));  // moves OK's highlight, not RETRY's
    // The lower dialog keeps its own choice; had the key reached it, RETRY would have given way to
    // ABORT.
    EXPECT_EQ(message_window_choice(kRetryAbortDialog), "RETRY");
    // OK is the only button, so the move succeeds and ends where it began.
    EXPECT_EQ(highlight(), "bb            ");

    EXPECT_TRUE(key(rt::key::Enter));  // answers the OK on top
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(text(), Lines{"Drive is not ready."});
    EXPECT_EQ(highlight(), "bbbbb         ");
    EXPECT_TRUE(key(rt::key::Enter));  // then RETRY on 7021
    // No item of Master was chosen in this test, so its first one is the current item.
    EXPECT_EQ(commands, std::vector<Symbol>{"drive A:"});
    EXPECT_FALSE(dialog_shown());
    EXPECT_TRUE(stack.empty());
}

TEST_F(ErrorDialog, TwoDialogsOfOneKind) {
    kit();
    report_error(3026);
    report_error(3024);
    // Both dialogs share one definition, yet the older text comes back once the newer dialog is
    // answered, so each open dialog has its own text.
    EXPECT_EQ(text(), (Lines{"Operation aborted--No Title", "defined."}));
    EXPECT_TRUE(key(rt::key::Esc));
    EXPECT_EQ(text(), (Lines{"Operation aborted--No letter", "head defined for invoice."}));
    EXPECT_TRUE(key(rt::key::Up));
    EXPECT_EQ(highlight(), "bb            ");
    EXPECT_TRUE(key(rt::key::Esc));
    EXPECT_FALSE(dialog_shown());
    EXPECT_EQ(cells(7, 25, 30), std::string(30, ' '));
}

TEST_F(ErrorDialog, UndefinedKindShowsNothingUntilAnswered) {
    kit(false);
    // The report fails and draws nothing, but the object is pushed all the same. Right then leaves
    // it there, and Esc, though it fails too, removes it, so the stack does not keep an object
    // without a dialog.
    EXPECT_FALSE(report_error(3026));
    EXPECT_FALSE(dialog_shown());
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_FALSE(key(rt::key::Right));
    EXPECT_FALSE(key(rt::key::Esc));
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(open_error_dialogs(), 0);
    EXPECT_FALSE(key(rt::key::Enter));
}

// Calls the table function directly, without hooks or a screen. Codes it does not know, 0 and
// negative ones included, give the prefix and the number.
TEST(KitErrorTable, TextsAsTheUsersKnowThem) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {7021, "Drive is not ready."},
        {7002, "Error No : 7002"},
        {1305, "Error No : 1305"},
        {1317, "Database marked as invalid."},
        {3006, "This is not a valid provence or state abbreviation."},
        {3007, "This is not a valid provence or state name."},
        {3010, "\"ON\" what?"},
        {3012, "The preposition \"ON\"  is missing."},
        {3005, "Error in number"},
        {3031, "You must first define categories"},
        {3043, "A catalog cannot be copied onto itself or onto the open catalog."},
        {3029, "Shipping script error"},
        {10, "Check printer."},
        {1112, "Not enough disk space."},
        {3032, "Error No : 3032"},
        {3034, "Error No : 3034"},
        {3035, "Error No : 3035"},
        {3036, "Error No : 3036"},
        {0, "Error No : 0"},
        {-1, "Error No : -1"},
    };
    // The code is added to the failure message, since the texts alone would not tell which row
    // failed.
    for (const auto& c : cases) EXPECT_EQ(error_text(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace tk::test
