// The error report dialog: every numbered error the user sees. The text
// comes from the program's error table (a program hook), wrapped to the
// dialog's width; the dialog is an on-screen object of kind `s_error` whose
// key handler moves between the buttons and answers on Enter or Esc.
//
// Several dialogs can be open at once; the keys always answer the newest
// one, which is the one on top.
#pragma once

#include <string>
#include <vector>

#include "toolkit/dialogs/message_window.h"
#include "toolkit/symbol.h"

namespace tk {

inline const Symbol kErrorObject = "s_error";

// Dialog kinds.
inline const Symbol kOkDialog = "OK";
inline const Symbol kRetryAbortDialog = "retry_abort";
inline const Symbol kRecoverAbortDialog = "recover_abort";

inline const Symbol kRetryButton = "RETRY";
inline const Symbol kAbortButton = "ABORT";
inline const Symbol kRecoverButton = "RECOVER";

// Where both programs put their dialogs (column, row).
constexpr int kDialogCol = 25;
constexpr int kDialogRow = 6;
// The dialog's inside width, to which the text is wrapped.
constexpr int kDialogTextWidth = 28;

// A 30 by 8 framed window in the colour set `Menu`.
bool define_dialog_kind(const Symbol& name, int col, int row, const std::vector<DialogButton>& buttons);

// The program's kinds at (25, 6): OK, RETRY/ABORT and, in the kit,
// RECOVER/ABORT. Called at start-up once the menu colours are set.
bool define_error_dialogs();

// The kind of dialog for an error number in this program.
Symbol dialog_kind_for(int code);

// The text the program's error table gives for the number.
std::string error_message(int code);

// Shows the dialog and comes back at once. The kit first closes the
// please-wait window. Fails when the kind was never defined (the object and
// the pending answer stay until Esc or Enter).
bool report_error(int code);

// The key handler of `s_error`.
bool error_dialog_key(int code);

// How many dialogs wait for an answer.
int open_error_dialogs();
// Puts the newest dialog back on top, over a screen that has drawn since.
void raise_newest_error_dialog();

void reset_error_dialogs();

}  // namespace tk
