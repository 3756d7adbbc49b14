// SPDX-License-Identifier: MIT
#include "common/screen_charset.h"

#include <cctype>
#include <string>

namespace suite {

namespace {

// Tells from locale names whether UTF-8 is spoken, and decodes UTF-8 a byte at a time. The decoder
// keeps its state between calls, so one Utf8Char must get a text's bytes in order.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool utf8_console() { return locale_speaks_utf8(); }

bool locale_name_says_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = nullptr;
  // The first value set decides alone: LC_ALL "C" with LANG "en_US.UTF-8" gives false.
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr) return false;
  // language[_territory][.codeset][@modifier]
  std::string_view codeset(name);
  const std::size_t dot = codeset.find('.');
  if (dot == std::string_view::npos) return false;
  codeset.remove_prefix(dot + 1);
  // Without an "@", find gives npos and substr keeps the whole rest.
  codeset = codeset.substr(0, codeset.find('@'));
  return same_ignoring_case(codeset, "UTF-8") || same_ignoring_case(codeset, "utf8");
}

Utf8Char::Fed Utf8Char::feed(unsigned char byte) {
  if (needed_ == 0) {
    low_ = 0x80;
    high_ = 0xBF;
    if (byte < 0x80) {
      code_ = byte;
      return Fed::kChar;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
      code_ = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      code_ = byte & 0x0Fu;
      if (byte == 0xE0) low_ = 0xA0;   // overlong below
      if (byte == 0xED) high_ = 0x9F;  // surrogates above
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      code_ = byte & 0x07u;
      if (byte == 0xF0) low_ = 0x90;   // overlong below
      if (byte == 0xF4) high_ = 0x8F;  // past U+10FFFF above
    } else {
      return Fed::kBad;  // a continuation byte, or a byte no sequence starts with
    }
    return Fed::kMore;
  }
  // The byte is not consumed: the caller must feed it again. E2 41 is one bad character, then "A".
  if (byte < low_ || byte > high_) {
    needed_ = 0;
    return Fed::kBadBefore;
  }
  // A narrowed range holds for the second byte only; later ones may be 80 to BF.
  low_ = 0x80;
  high_ = 0xBF;
  // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  code_ = (code_ << 6) | (byte & 0x3Fu);
  return --needed_ > 0 ? Fed::kMore : Fed::kChar;
}

}  // namespace suite
