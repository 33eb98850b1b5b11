// The one-line key-help line on the last screen row. It lies beneath every
// window: a window over the row covers it, and switching it off shows what
// lay there before.
#pragma once

#include <string>

namespace rt {

constexpr int kKeyHelpRow = 24;

void set_key_help(bool on);
bool key_help_shown();

// The text the line shows; the run time's own keys until a program sets one.
void set_key_help_text(std::string text);
const std::string& key_help_text();

// Off, with the run time's text (install_backend does this).
void reset_key_help();

}  // namespace rt
