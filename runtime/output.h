// The output device: the screen, except while a text is written to the
// printer "LPT1:" or to a file.
//
// The printer is ZUVO_PRINTER: a device file to write to, or "|" followed by
// a command and its arguments (split at blanks, run directly, never through
// a shell), which gets the text on its standard input; unset, the command
// `lp`. Any failure to open, write or finish the printer raises 10 ("Check
// printer."). A file is written under a temporary name with mode 0600 and put
// in place of the named file when it is closed, so it is replaced whole and
// never written through a symbolic link; its failures raise the file errors
// of files.h. After a failure the screen is the output device again.
//
// Text inside the system is CP437. A print command and a file get it as
// UTF-8, with tab, CR, LF and form feed as they are and every other control
// byte as the glyph the screen shows for it, so no escape sequence goes out
// raw; a printer device (a line printer) gets the CP437 bytes.
#pragma once

#include <string_view>

namespace rt {

constexpr int kErrCheckPrinter = 10;

enum class OutputDevice { screen, printer, file };

OutputDevice current_output();

// Opens "LPT1:" (also "LPT1" or "PRN", any case) or a file and makes it the
// output device. A device still open is dropped first.
void open_output(std::string_view target);
// Writes a CP437 text to the output device, every line feed as CR LF, in
// the device's encoding. With the screen as the output device nothing is
// written.
void write_output(std::string_view text);
// Finishes and closes the device; the screen is the output device again.
// Nothing when the screen is the output device.
void close_output();

}  // namespace rt
