// Code page 437: the byte encoding of every text in the system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The glyph a CP437 byte is drawn as; control bytes have glyphs too.
char32_t cp437_to_unicode(std::uint8_t byte);

// The CP437 byte of a Unicode character, when the code page has it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);

std::string cp437_to_utf8(std::string_view text);

// A text as a Linux file or print queue reads it: tab, line feed, carriage
// return and form feed (the layout of a page) stay as they are; every other
// byte becomes the glyph the screen shows for it, control bytes too, so that
// no escape sequence goes out raw. One character per byte: columns stay put.
std::string cp437_to_utf8_text(std::string_view text);

// A message as one line of the terminal (stderr): line breaks become blanks,
// every other byte the glyph the screen shows for it, so that a file name
// reads right and no escape sequence goes out raw.
std::string terminal_line(std::string_view text);

// Decodes UTF-8 and keeps the characters CP437 has; the others are dropped.
std::string utf8_to_cp437(std::string_view text);

// Appends the UTF-8 form of one character.
void append_utf8(std::string& out, char32_t ch);

}  // namespace rt
