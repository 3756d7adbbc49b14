// SPDX-License-Identifier: MIT
#include "programs/runhead/entities.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "console/charset.h"
#include "console/lib0.h"
#include "tests/support/scripted_run.h"

namespace runhead {
namespace {

using console::text_of;

struct DecodeCase {
  const char* what;
  std::string title;
  std::string prompt;
  int32_t last;
};

TEST(DecodePrompt, EntitiesAndTheCut) {
  const std::string seventy_two(72, 'x');
  const DecodeCase cases[] = {
      {"no title", "", "Title:", 7},
      {"plain", "Hello", "Title: Hello", 12},
      {"the five entities", "&amp;&lt;&gt;&quot;&#92;", "Title: &<>\"\\", 12},
      {"A &amp; B", "A &amp; B", "Title: A & B", 12},
      {"other references stay", "a&nbsp;b &copy;", "Title: a&nbsp;b &copy;", 22},
      {"an entity cut short stays", "x&amp", "Title: x&amp", 12},
      {"no ; in the entity", "&quot", "Title: &quot", 12},
      {"entity inside another", "&&lt;", "Title: &<", 9},
      {"a Tab shown as a blank, control bytes and DEL as ?",
       "a\tb\x01"
       "c\x7f",
       "Title: a b?c?", 13},
      {"72 characters fit", seventy_two, "Title: " + seventy_two, 79},
      {"73 are cut", seventy_two + "y", "Title: " + std::string(69, 'x') + "...", 79},
      {"entities count as one column", "&amp;" + std::string(71, 'x'),
       "Title: &" + std::string(71, 'x'), 79},
      {"the cut counts decoded columns", std::string(72, 'x') + "&amp;",
       "Title: " + std::string(69, 'x') + "...", 79},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    console::PromptField field;
    field.fill('#');
    EXPECT_EQ(decode_prompt(c.title, field), c.last);
    EXPECT_EQ(text_of(field), c.prompt);
    EXPECT_EQ(field[79], ' ');
  }
}

struct EncodeCase {
  const char* reply;
  const char* encoded;
};

void expect_encodings(std::span<const EncodeCase> cases) {
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.reply);
    TitleField title;
    int32_t length = -1;
    encode_reply(c.reply, title, length);
    EXPECT_EQ(std::string(title.data(), length), c.encoded);
  }
}

TEST(EncodeReply, EntitiesAndReferences) {
  const EncodeCase cases[] = {
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"x&nbsp;y", "x&nbsp;y"},
      {"a & b;", "a &amp; b;"},
      {"a<b>c\"d\\e", "a&lt;b&gt;c&quot;d&#92;e"},
      {"&copy;<", "&copy;&lt;"},
      {"&a<b;", "&a&lt;b;"},     // a "<" inside a reference is still encoded
      {"&;", "&amp;;"},          // nothing between
      {"&a&b;", "&amp;a&b;"},    // the first "&" meets another before the ";"
      {"&a\tb;", "&amp;a\tb;"},  // a Tab before the ";"
      {"&amp;", "&amp;"},        // typed as a reference: kept
      {"AT&T", "AT&amp;T"},      // no ";" at all
      {"??", "??"},
  };
  expect_encodings(cases);
}

// Runs the encoding; the screen and the exit code (-1: no exit).
std::pair<std::string, int> encode_ending(const std::string& reply, int32_t& length) {
  const console::ScriptedDialogue<console::LineReader> session;
  console::libini(7);
  console::errset(1);
  TitleField title;
  const console::ScriptedOutcome o =
      console::run_captured([&] { encode_reply(reply, title, length); });
  return {o.screen, o.exit_code.value_or(-1)};
}

TEST(EncodeReply, At1024Characters) {
  int32_t length = 0;
  EXPECT_EQ(encode_ending(std::string(1024, 'a'), length), std::make_pair(std::string(), -1));
  EXPECT_EQ(length, 1024);
  EXPECT_EQ(encode_ending(std::string(1019, 'a') + "&", length), std::make_pair(std::string(), -1));
  EXPECT_EQ(length, 1024);
  EXPECT_EQ(encode_ending(std::string(1025, 'a'), length),
            std::make_pair(std::string("\a*** Encoded title is too long!\n"), 1));
  EXPECT_EQ(encode_ending(std::string(1020, 'a') + "\"", length),
            std::make_pair(std::string("\a*** Encoded string is too long!\n"), 1));
}

// In a UTF-8 console numeric references of characters the field holds
// are shown as those characters, and bytes 128 to 255 of the stored title
// are read as UTF-8 where they can be.
TEST(DecodePrompt, Utf8Console) {
  suite::set_utf8_console_for_testing(1);
  const DecodeCase cases[] = {
      {"decimal and hexadecimal", "Caf&#233; Cr&#xE8;me &#Xe9;&#0233;",
       "Title: Caf\xe9 Cr\xe8me \xe9\xe9", 20},
      {"printable ASCII and the no-break space", "&#65;&#x7e;&#160;", "Title: A~\xa0", 10},
      {"the blank, controls and past U+00FF stay", "&#32;&#128;&#8364;&#9;",
       "Title: &#32;&#128;&#8364;&#9;", 29},
      {"the ampersand stays: it would start a reference", "&#38;amp; &#x26;",
       "Title: &#38;amp; &#x26;", 23},
      {"not references", "&#233 &#; &#x; &#xG9; &#99999999999;",
       "Title: &#233 &#; &#x; &#xG9; &#99999999999;", 43},
      {"the five entities first", "&#92;&amp;#233;", "Title: \\&#233;", 14},
      {"UTF-8 bytes of a letter", "Caf\xc3\xa9", "Title: Caf\xe9", 11},
      {"UTF-8 bytes past U+00FF as a reference", "5 \xe2\x82\xac", "Title: 5 &#8364;", 16},
      {"a Latin-1 byte", "Caf\xe9", "Title: Caf\xe9", 11},
      {"C1 controls and stray bytes", "\xc2\x85|\x85|\xc3", "Title: ?|?|\xc3", 12},
      {"a reference cut at column 79", std::string(70, 'x') + "\xe2\x82\xac",
       "Title: " + std::string(69, 'x') + "...", 79},
      {"letters count one column", std::string(72, '\xe9'), "Title: " + std::string(72, '\xe9'),
       79},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    console::PromptField field;
    EXPECT_EQ(decode_prompt(c.title, field), c.last);
    EXPECT_EQ(text_of(field), c.prompt);
  }
  // In bytes mode references other than the five stay as they are.
  suite::set_utf8_console_for_testing(0);
  console::PromptField field;
  EXPECT_EQ(decode_prompt("Caf&#233;\xc3\xa9", field), 18);
  EXPECT_EQ(text_of(field), "Title: Caf&#233;\xc3\xa9");
  suite::set_utf8_console_for_testing(-1);
}

// Where the console passes bytes, each byte 128 to 159 is a C1 control to
// the terminal and shows as "?", as does U+0080 to U+009F in UTF-8, in one
// column; an edit keeps the bytes of the controls it did not touch.
TEST(DecodePrompt, C1ControlsWhereTheConsolePassesBytes) {
  suite::set_utf8_console_for_testing(0);
  const DecodeCase cases[] = {
      {"raw C1 bytes", "A\x9b[2J B\x85", "Title: A?[2J B?", 15},
      {"C1 in UTF-8, one column",
       "A\xc2\x9b"
       "B\xc2\x80",
       "Title: A?B?", 11},
      {"the bytes of a euro sign", "5 \xe2\x82\xac", "Title: 5 \xe2?\xac", 12},
      {"Latin-1 and UTF-8 letters as they are", "Caf\xe9 \xc3\xa9", "Title: Caf\xe9 \xc3\xa9", 14},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    console::PromptField field;
    EXPECT_EQ(decode_prompt(c.title, field), c.last);
    EXPECT_EQ(text_of(field), c.prompt);
  }
  const std::string stored =
      "A\xc2\x9b"
      "B";
  console::PromptField field;
  ShownMap map;
  ASSERT_EQ(decode_prompt(stored, field, &map), 10);
  console::ReplyOrigin origin{};
  for (int32_t k = 0; k < 3; ++k) origin[static_cast<std::size_t>(k)] = 8 + k;
  TitleField title;
  int32_t length = 0;
  encode_edited_reply("A?Bx", origin, stored, map, title, length);
  EXPECT_EQ(std::string(title.data(), length), stored + "x");
  suite::set_utf8_console_for_testing(-1);
}

TEST(EncodeReply, Utf8ConsoleStoresNumericReferences) {
  suite::set_utf8_console_for_testing(1);
  const EncodeCase cases[] = {
      {"Caf\xe9 Cr\xe8me", "Caf&#233; Cr&#232;me"},
      {"\xa0\xff&#233;", "&#160;&#255;&#233;"},
      {"&\xe9;", "&&#233;;"},  // a reference as typed is kept, letters in it encoded
  };
  expect_encodings(cases);
  int32_t length = 0;
  EXPECT_EQ(encode_ending(std::string(1018, 'a') + "\xe9", length),
            std::make_pair(std::string(), -1));
  EXPECT_EQ(length, 1024);
  EXPECT_EQ(encode_ending(std::string(1019, 'a') + "\xe9", length),
            std::make_pair(std::string("\a*** Encoded string is too long!\n"), 1));
  // In bytes mode the byte is stored as it is.
  suite::set_utf8_console_for_testing(0);
  EXPECT_EQ(encode_ending("Caf\xe9", length), std::make_pair(std::string(), -1));
  EXPECT_EQ(length, 4);
  suite::set_utf8_console_for_testing(-1);
}

}  // namespace
}  // namespace runhead
