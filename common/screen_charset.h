// SPDX-License-Identifier: MIT
// The character set the screen speaks, as the locale names it: UTF-8, or
// bytes that pass as they are (C, POSIX, the 8-bit character sets). The
// console modules translate their reply fields by it (console/charset.h)
// and every text from a file or a name is shown by it (shown_text.h).
#pragma once

#include <cstdint>

namespace suite {

// True when the locale (LC_ALL, LC_CTYPE or LANG) names the UTF-8
// character set: what locale_speaks_utf8 says. The program's own locale
// stays "C", so nothing else depends on it. A locale that is not installed
// is judged by its name (locale_name_says_utf8).
bool utf8_console();

// True when the first of the three that is set and not empty names the
// codeset "UTF-8" or "utf8", in any case, after its ".", as in
// "en_US.UTF-8" or "de_DE.utf8@euro".
bool locale_name_says_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The platform's part (screen_charset_posix.cpp, screen_charset_windows.cpp),
// which asks once and then gives the same answer; tests link a double in
// its place (tests/support/screen_charset_double.h). On POSIX systems: the
// locale's codeset,
// LC_CTYPE as the environment sets it. On Windows: the locale's name where
// LC_ALL, LC_CTYPE or LANG is set (as a POSIX shell under Windows sets
// them), otherwise true when standard input or output is the console,
// which the programs write to in UTF-16 (common/output.h) and read keys
// from in UTF-16 (console/terminal.h), so that every character shows.
bool locale_speaks_utf8();

// Reads one UTF-8 character a byte at a time. A sequence is malformed at
// the first byte that cannot continue it: what came before is one bad
// character, and that byte (kBadBefore) starts the next one. Overlong
// forms, surrogates and code points past U+10FFFF are malformed.
class Utf8Char {
 public:
  enum class Fed {
    kMore,       // more bytes to come
    kChar,       // code() is the character
    kBad,        // the bytes so far are one bad character
    kBadBefore,  // the bytes before this one were one bad character
  };
  Fed feed(unsigned char byte);
  uint32_t code() const { return code_; }
  // True while a sequence has begun and is not complete.
  bool pending() const { return needed_ > 0; }

 private:
  uint32_t code_ = 0;
  int needed_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

}  // namespace suite
