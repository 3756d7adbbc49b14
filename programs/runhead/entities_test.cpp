#include "programs/runhead/entities.h"

#include <gtest/gtest.h>

#include <string>

#include "console/lib0.h"
#include "console/scripted_run.h"

namespace runhead {
namespace {

std::string text_of(const console::PromptField& field) {
  std::string text(field.begin(), field.end());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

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
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.reply);
    TitleField title;
    int32_t length = -1;
    encode_reply(c.reply, title, length);
    EXPECT_EQ(std::string(title.data(), length), c.encoded);
  }
}

// Runs the encoding; the screen and the exit code (-1: no exit).
std::pair<std::string, int> encode_ending(const std::string& reply, int32_t& length) {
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

}  // namespace
}  // namespace runhead
