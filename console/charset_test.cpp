// SPDX-License-Identifier: MIT
#include "console/charset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/captured_stdout.h"

namespace console {
namespace {

// Feeds the bytes and names what each step gave: "+" more, "c<hex>" a
// character, "x" bad, "b" bad before this byte (which is fed again).
std::string steps(const std::string& bytes) {
  Utf8Char ch;
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    switch (ch.feed(static_cast<unsigned char>(bytes[i]))) {
      case Utf8Char::Fed::kMore:
        out += "+";
        break;
      case Utf8Char::Fed::kChar: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "c%X ", ch.code());
        out += hex;
        break;
      }
      case Utf8Char::Fed::kBad:
        out += "x ";
        break;
      case Utf8Char::Fed::kBadBefore:
        out += "b ";
        --i;
        break;
    }
  }
  if (ch.pending()) out += "...";
  return out;
}

// A locale that is not installed is judged by the codeset in its name:
// the first of LC_ALL, LC_CTYPE and LANG that is set and not empty.
TEST(LocaleName, CodesetUtf8InAnyCase) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {"en_US.UTF-8", nullptr, nullptr, true},
      {"en_US.utf8", nullptr, nullptr, true},
      {"de_DE.Utf-8@euro", nullptr, nullptr, true},
      {"C.UTF8", nullptr, nullptr, true},
      {nullptr, "xx_YY.UTF-8", "C", true},
      {nullptr, nullptr, "fr_FR.utf8", true},
      {"", "", "fr_FR.UTF-8", true},  // empty counts as not set
      {"C", "en_US.UTF-8", nullptr, false},
      {"en_US.ISO-8859-1", nullptr, "en_US.UTF-8", false},
      {"en_US", nullptr, nullptr, false},
      {"UTF-8", nullptr, nullptr, false},  // no codeset: no "."
      {"en_US.UTF-16", nullptr, nullptr, false},
      {"en_US.UTF-8x", nullptr, nullptr, false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") +
                 " " + (c.lang ? c.lang : "-"));
    EXPECT_EQ(locale_name_says_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
  }
}

TEST(Utf8Char, CharactersAndMalformedSequences) {
  const struct {
    const char* what;
    std::string bytes;
    std::string steps;
  } cases[] = {
      {"ASCII", "a", "c61 "},
      {"Latin-1 letters", "\xc3\xa9\xc2\xa0\xc3\xbf", "+cE9 +cA0 +cFF "},
      {"a C1 control is a character", "\xc2\x85", "+c85 "},
      {"three and four bytes", "\xe2\x82\xac\xf0\x9f\x98\x80", "++c20AC +++c1F600 "},
      {"a continuation byte alone", "\xa9", "x "},
      {"bytes no sequence starts with", "\xc0\xc1\xf5\xff", "x x x x "},
      {"a lead byte before ASCII", "\xc3y", "+b c79 "},
      {"a lead byte before a lead byte", "\xc3\xc3\xa9", "+b +cE9 "},
      {"overlong three bytes", "\xe0\x9f\xbf", "+b x x "},
      {"a surrogate", "\xed\xa0\x80", "+b x x "},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "+b x x x "},
      {"the last code point", "\xf4\x8f\xbf\xbf", "+++c10FFFF "},
      {"cut short", "\xe2\x82", "++..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(steps(c.bytes), c.steps);
  }
}

class FieldTextTest : public ::testing::Test {
 protected:
  void set_utf8_console(bool utf8) { utf8_ = utf8; }
  std::string written(std::string_view text) {
    testsupport::CapturedStdout capture;
    write_field_text(text, utf8_);
    return capture.text();
  }
  std::string prompt_line(std::string_view line, int32_t first_field) {
    testsupport::CapturedStdout capture;
    write_prompt_line(line, first_field, utf8_);
    return capture.text();
  }
  bool utf8_ = false;
};

TEST_F(FieldTextTest, LatinOneGoesOutAsUtf8OnlyInAUtf8Console) {
  const std::string field = "Caf\xe9 \xa0\xff~";
  set_utf8_console(false);
  EXPECT_EQ(written(field), field);
  EXPECT_EQ(prompt_line("\xe9:\xe9", 3), "\xe9:\xe9");
  set_utf8_console(true);
  EXPECT_EQ(written(field), "Caf\xc3\xa9 \xc2\xa0\xc3\xbf~");
  // The prompt text before the field is the program's own and passes.
  EXPECT_EQ(prompt_line("\xc3\xa9: \xe9", 4), "\xc3\xa9: \xc3\xa9");
  EXPECT_EQ(prompt_line("ab", 9), "ab");
  // More than one chunk of 80 columns.
  std::string twice;
  for (int i = 0; i < 200; ++i) twice += "\xc3\xa9";
  EXPECT_EQ(written(std::string(200, '\xe9')), twice);
}

}  // namespace
}  // namespace console
