// SPDX-License-Identifier: MIT
// The character set the console speaks at the terminal. Where the locale's
// character set is UTF-8, a reply field holds Latin-1 characters, one byte
// a column, and the console modules translate at the terminal: a typed
// UTF-8 sequence of a printable character U+00A0 to U+00FF becomes its one
// byte, and a field byte 160 to 255 goes to the screen as its UTF-8
// sequence. In any other locale (C, POSIX) the bytes pass as they are.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/screen_charset.h"

namespace console {

// Whether the screen speaks UTF-8, and the UTF-8 reader, are the suite's
// (common/screen_charset.h): every text shown on the screen is judged by
// them (common/shown_text.h). A key input is built with the character set
// it speaks, the screen's unless a test gives another, and its dialogue
// writes its messages in the same.
using suite::locale_name_says_utf8;
using suite::locale_speaks_utf8;
using suite::utf8_console;
using suite::Utf8Char;

// The characters beyond ASCII that a field holds in a UTF-8 console.
constexpr int kFirstLatin1 = 0xA0;
constexpr int kLastLatin1 = 0xFF;

inline bool holds_latin1(uint32_t code) { return code >= kFirstLatin1 && code <= kLastLatin1; }

// Writes field text to the terminal: in a UTF-8 console a byte 128 to 255
// becomes its two-byte UTF-8 sequence; otherwise the bytes as they are.
void write_field_text(std::string_view text, bool utf8);

// Writes a line whose prompt text (before column first_field) is the
// program's own, passed as it is, and whose columns from first_field on
// are field text.
void write_prompt_line(std::string_view line, int32_t first_field, bool utf8);

}  // namespace console
