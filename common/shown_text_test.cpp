// SPDX-License-Identifier: MIT
#include "common/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace suite {
namespace {

// What each text shows, where the screen speaks UTF-8 and where it reads
// bytes by themselves.
TEST(ShownText, ControlsAreOneQuestionMarkInEveryLocale) {
  const struct {
    const char* what;
    std::string text;
    std::string utf8;
    std::string bytes;
  } cases[] = {
      {"plain text", "img1.jpg", "img1.jpg", "img1.jpg"},
      {"a line end stays", "a\nb", "a\nb", "a\nb"},
      {"control bytes and DEL", std::string("\0\x01\t\r\x1b\x7f", 6), "??????", "??????"},
      {"a title sequence", "\x1b]0;X\x07", "?]0;X?", "?]0;X?"},
      {"a clear-screen sequence", "\x1b[2J", "?[2J", "?[2J"},
      {"CR LF line end", "img1.jpg\r      ", "img1.jpg?      ", "img1.jpg?      "},
      {"raw C1 bytes",
       "a\x80\x9b\x9f"
       "b",
       "a???b", "a???b"},
      {"C1 in UTF-8: one ? each",
       "a\xc2\x9b"
       "b\xc2\x80\xc2\x9f",
       "a?b??", "a?b??"},
      {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},
      {"UTF-8 e acute", "caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"Latin-1 e acute", "caf\xe9", "caf\xe9", "caf\xe9"},
      // Continuation bytes 128 to 159 of a well-formed sequence: a whole
      // character in UTF-8, C1 controls on a screen that reads bytes.
      {"euro sign", "\xe2\x82\xac", "\xe2\x82\xac", "\xe2?\xac"},
      {"a 9B inside U+201B", "\xe2\x80\x9b", "\xe2\x80\x9b", "\xe2??"},
      {"a cut sequence before a C1 byte", "\xe2\x9b", "\xe2?", "\xe2?"},
      {"a C2 at the end", "a\xc2", "a\xc2", "a\xc2"},
      {"a C2 before ASCII",
       "\xc2"
       "a",
       "\xc2"
       "a",
       "\xc2"
       "a"},
      {"a surrogate's bytes", "\xed\xa0\x80", "\xed\xa0?", "\xed\xa0?"},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_text(c.text, true), c.utf8);
    EXPECT_EQ(shown_text(c.text, false), c.bytes);
  }
}

// Whatever the bytes, nothing that a terminal acts on comes through but
// the line end, and showing a shown text again changes nothing.
TEST(ShownText, NoControlOfAnyPairOfBytesReachesTheScreen) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string text{'x', static_cast<char>(a), static_cast<char>(b), 'y'};
      for (const bool utf8 : {true, false}) {
        const std::string shown = shown_text(text, utf8);
        for (std::size_t i = 0; i < shown.size(); ++i) {
          const auto code = static_cast<unsigned char>(shown[i]);
          ASSERT_FALSE((code < 32 && code != '\n') || code == 127) << a << " " << b;
          ASSERT_FALSE(!utf8 && code >= 0x80 && code <= 0x9F) << a << " " << b;
          ASSERT_FALSE(code == 0xC2 && i + 1 < shown.size() &&
                       static_cast<unsigned char>(shown[i + 1]) >= 0x80 &&
                       static_cast<unsigned char>(shown[i + 1]) <= 0x9F)
              << a << " " << b;
        }
        ASSERT_EQ(shown_text(shown, utf8), shown) << a << " " << b;
      }
    }
  }
}

}  // namespace
}  // namespace suite
