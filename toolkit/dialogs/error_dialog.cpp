/*
 * Turns error codes into message windows and carries out what their buttons ask for.
 * report_error() picks a kind of dialog for the code, records it as pending and shows it;
 * error_dialog_key() then sends keys to the newest one. Enter or Esc takes that record off again,
 * and the next older dialog comes to the front. The program's policy decides which codes get
 * special buttons, and its hooks do the work behind them. define_error_dialogs() sets up the
 * windows that the others name by kind.
 */
#include "toolkit/dialogs/error_dialog.h"

#include <optional>

#include "runtime/keys.h"
#include "runtime/strings.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/program_hooks.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/windows/wait_window.h"
#include "toolkit/menus/window_layer.h"

namespace tk {
namespace {

// The frame takes one column on each side of the text. With a height of 8 the inside has rows 0 to
// 5, so the buttons at row 5 stand on the last one.
constexpr int kDialogWidth = kDialogTextWidth + 2;
constexpr int kDialogHeight = 8;

// Error codes with an answer of their own.
constexpr int kCheckPrinter = 10;
constexpr int kDatabaseInvalid = 1317;
constexpr int kDriveNotReady = 7021;
constexpr int kInvalidStateName = 3035;

inline const Symbol kMasterBox = "Master";
inline const Symbol kOpenList = "oPen";
inline const Symbol kPrinterCommand = "Printer";

// The kind names the window and the code tells why it is open. Many codes share the OK dialog, so
// answer() needs both.
struct Pending {
    Symbol kind;
    int code = 0;
};

// The dialogs shown and not yet answered, oldest first.
std::vector<Pending>& pending() {
    static std::vector<Pending> p;
    return p;
}

std::optional<Pending> take_newest() {
    auto& p = pending();
    if (p.empty()) return std::nullopt;
    Pending newest = p.back();
    p.pop_back();
    return newest;
}

// The answer of a button that does more than close its dialog.
bool answer(const Pending& dialog, const Symbol& button) {
    const ProgramHooks& hooks = program_hooks();
    const ProgramPolicy& policy = program_policy();
    const bool retry = dialog.kind == kRetryAbortDialog && button == kRetryButton;
    // Retry runs the command that is still current in the menu. With no current item there is
    // nothing to repeat, and that counts as success.
    if (policy.retry_drive_not_ready && retry && dialog.code == kDriveNotReady) {
        auto item = menu_current_item(NodeKind::short_menu, kMasterBox);
        return !item || call_hook(hooks.command, *item);
    }
    if (policy.recover_invalid_database && dialog.kind == kRecoverAbortDialog && button == kRecoverButton &&
        dialog.code == kDatabaseInvalid) {
        // The entry still selected in the list box is the database to recover.
        auto entry = list_box_current_item(kOpenList);
        rt::flush_screen();  // the dialog is gone before the salvage starts
        return !entry || call_hook(hooks.recover_catalog_db, *entry);
    }
    // The button is not checked, since this kind has only one.
    if (policy.invalid_state_returns_to_field && dialog.kind == kOkDialog && dialog.code == kInvalidStateName) {
        call_hook(hooks.return_to_state_field);
        return true;
    }
    // The printer error gets a Retry button whatever the policy says; without retry_printer the
    // button just closes the dialog.
    if (policy.retry_printer && retry && dialog.code == kCheckPrinter) return call_hook(hooks.command, kPrinterCommand);
    return true;
}

}  // namespace

bool define_dialog_kind(const Symbol& name, int col, int row, const std::vector<DialogButton>& buttons) {
    return define_message_window(name, col, row, kDialogWidth, kDialogHeight, rt::kSingleFrame, buttons,
                                 kMenuColours);
}

bool define_error_dialogs() {
    // Each later definition stands before "&& ok", so it is carried out even when an earlier one
    // has failed.
    bool ok = define_dialog_kind(kOkDialog, kDialogCol, kDialogRow, {{kOkDialog, 0, 5}});
    ok = define_dialog_kind(kRetryAbortDialog, kDialogCol, kDialogRow, {{kRetryButton, 0, 5}, {kAbortButton, 7, 5}}) &&
         ok;
    if (program_policy().recover_invalid_database)
        ok = define_dialog_kind(kRecoverAbortDialog, kDialogCol, kDialogRow,
                                {{kRecoverButton, 0, 5}, {kAbortButton, 9, 5}}) &&
             ok;
    return ok;
}

Symbol dialog_kind_for(int code) {
    const ProgramPolicy& policy = program_policy();
    // Must follow the same policy as define_error_dialogs(), which defines the recover window only
    // when recovery is on.
    if (code == kDatabaseInvalid) return policy.recover_invalid_database ? kRecoverAbortDialog : kOkDialog;
    if (code == kCheckPrinter) return kRetryAbortDialog;
    if (code == kDriveNotReady) return policy.retry_drive_not_ready ? kRetryAbortDialog : kOkDialog;
    return kOkDialog;
}

std::string error_message(int code) {
    const ProgramHooks& hooks = program_hooks();
    if (hooks.error_text) return hooks.error_text(code);
    // Without a text hook the message is the prefix and the number, for example the prefix
    // followed by 3035.
    return program_policy().fallback_error_prefix + rt::integer_to_text(code);
}

bool report_error(int code) {
    // Done before the dialog opens, so that the wait window does not stay up beside it.
    if (program_policy().error_closes_wait_window) close_wait_window();
    if (const auto& push = program_hooks().push_object) push(kErrorObject);
    Symbol kind = dialog_kind_for(code);
    std::string text = error_message(code);
    pending().push_back({kind, code});
    rt::hold_cursor_hidden(true);
    if (!show_message_window(kind)) return false;
    // Wrapped to the inner width, so that lines break between words and not at the frame.
    write_message_window(kind, 0, 0, rt::word_wrap(text, kDialogTextWidth));
    return true;
}

// Enter and Esc finish the newest dialog, and other keys go to its window. False means that no
// dialog was pending, or that a step or the button's action failed.
bool error_dialog_key(int code) {
    if (code == rt::key::Esc || code == rt::key::Enter) {
        bool removed = call_hook(program_hooks().remove_object, kErrorObject);
        // Taken off the list before anything else is raised, so that raise_newest_error_dialog()
        // finds the next older one.
        auto dialog = take_newest();
        if (!dialog) return false;
        std::optional<Symbol> button;
        // The choice is asked for while the window is still open.
        if (code == rt::key::Enter) button = message_window_choice(dialog->kind);
        bool closed = close_message_window(dialog->kind);
        // The one answered next is the one the user sees.
        raise_newest_error_dialog();
        if (!removed || !closed) return false;
        if (code == rt::key::Esc) return true;
        if (!button) return false;
        // The hook runs last: if it reports an error of its own, that dialog comes on top of a
        // list that no longer holds this one.
        return answer(*dialog, *button);
    }
    if (pending().empty()) return false;
    // This refers into the pending list, so it is valid only as long as the list is not changed.
    const Symbol& kind = pending().back().kind;
    return activate_window(kind) && message_window_key(kind, code);
}

// Typing goes nowhere while a dialog waits, so no cursor shows until the
// last one is answered.
void raise_newest_error_dialog() {
    if (pending().empty())
        rt::hold_cursor_hidden(false);
    else
        activate_window(pending().back().kind);
}

int open_error_dialogs() { return static_cast<int>(pending().size()); }

// Forgets the records and frees the cursor, but closes no window and calls no hook.
void reset_error_dialogs() {
    pending().clear();
    rt::hold_cursor_hidden(false);
}

}  // namespace tk
