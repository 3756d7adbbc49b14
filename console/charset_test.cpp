// SPDX-License-Identifier: MIT
#include "console/charset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/output.h"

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
  void TearDown() override { set_utf8_console_for_testing(-1); }
  std::string written(std::string_view text) {
    suite::CaptureOutputForTesting capture;
    write_field_text(text);
    return capture.text();
  }
  std::string prompt_line(std::string_view line, int32_t first_field) {
    suite::CaptureOutputForTesting capture;
    write_prompt_line(line, first_field);
    return capture.text();
  }
};

TEST_F(FieldTextTest, LatinOneGoesOutAsUtf8OnlyInAUtf8Console) {
  const std::string field = "Caf\xe9 \xa0\xff~";
  set_utf8_console_for_testing(0);
  EXPECT_EQ(written(field), field);
  EXPECT_EQ(prompt_line("\xe9:\xe9", 3), "\xe9:\xe9");
  set_utf8_console_for_testing(1);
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
