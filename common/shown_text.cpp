// SPDX-License-Identifier: MIT
#include "common/shown_text.h"

#include "common/screen_charset.h"

namespace suite {

namespace {

// Cuts a text into pieces, each a control or bytes shown as they are, and joins them with "?" for
// each control.
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;
constexpr unsigned char kC1Lead = 0xC2;  // the lead byte of U+0080 to U+00BF

bool c1_byte(unsigned char byte) { return byte >= kFirstC1 && byte <= kLastC1; }

}  // namespace

ScreenPiece screen_piece(std::string_view text, std::size_t at, bool utf8) {
  const auto first = static_cast<unsigned char>(text[at]);
  // A "?" in the text comes back unchanged from shown_byte, so it is no control.
  if (first < kFirstC1) return {1, shown_byte(text[at]) != text[at]};
  // Tested before single bytes and in either mode: C2 9B becomes one "?", not C2 and then "?".
  if (first == kC1Lead && at + 1 < text.size() &&
      c1_byte(static_cast<unsigned char>(text[at + 1]))) {
    return {2, true};
  }
  if (c1_byte(first)) return {1, true};
  if (utf8) {
    Utf8Char ch;
    Utf8Char::Fed fed = Utf8Char::Fed::kMore;
    std::size_t n = 0;
    while (fed == Utf8Char::Fed::kMore && at + n < text.size()) {
      fed = ch.feed(static_cast<unsigned char>(text[at + n++]));
    }
    // A malformed or cut-off sequence yields only its first byte: a final E2 82 shows E2, then "?"
    // for 82.
    if (fed == Utf8Char::Fed::kChar) return {n, false};
  }
  return {1, false};
}

std::string shown_text(std::string_view text, bool utf8) {
  std::string shown;
  shown.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const ScreenPiece piece = screen_piece(text, at, utf8);
    if (piece.control) {
      shown += '?';
    } else {
      shown += text.substr(at, piece.length);
    }
    // The length is at least 1, so the loop ends.
    at += piece.length;
  }
  return shown;
}

std::string shown_text(std::string_view text) { return shown_text(text, utf8_console()); }

}  // namespace suite
