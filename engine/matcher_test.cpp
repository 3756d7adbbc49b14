// SPDX-License-Identifier: MIT
#include "engine/matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/getsub.h"
#include "engine/intio.h"
#include "engine/run_state.h"
#include "tests/support/pair_store.h"
#include "tests/support/vector_widths.h"

namespace engine {
namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Texts long enough for every search to run its vector blocks: all byte
// values in a scrambled order, and markup with words, numbers and streaks.
std::string all_bytes() {
  std::string t;
  uint32_t x = 12345;
  for (int n = 0; n < 3000; ++n) {
    x = x * 1103515245u + 12345u;
    t += static_cast<char>((x >> 16) & 0xFF);
  }
  return t;
}

std::string markup() {
  std::string t;
  for (int n = 0; n < 40; ++n) {
    t += "<p class=\"c" + std::to_string(n * 37) + "\">Word" + std::to_string(n) +
         " and more words , a boat (" + std::to_string(n) + " of 40), 12,345 or 3.5%;  x" +
         std::to_string(n % 7) + " &amp;nbsp;</p>\n";
  }
  return t;
}

// The matcher of the searches checked: its tables are large.
Matcher& the_matcher() {
  static Matcher matcher;
  return matcher;
}

// Every start the search skips must fail, and so must every start that a
// failed attempt says to skip; the search never goes back or past the end.
void check_search(const std::string& original, const std::string& text) {
  testsupport::PairStore store(64, 64);
  ASSERT_TRUE(testsupport::compile_pair(store, original, "x")) << original;
  const CompiledPair& pair = store.pair;

  Matcher& matcher = the_matcher();
  const int32_t len = static_cast<int32_t>(text.size());
  matcher.compile(pair, bytes(text), len);
  std::vector<bool> matches(static_cast<size_t>(len) + 1);
  std::vector<int32_t> resume(static_cast<size_t>(len) + 1);
  int found = 0;
  for (int32_t s = 0; s <= len; ++s) {
    int32_t end = -1;
    matches[static_cast<size_t>(s)] = matcher.match_at(bytes(text), len, s, end);
    resume[static_cast<size_t>(s)] = end;
    found += matches[static_cast<size_t>(s)] ? 1 : 0;
  }
  EXPECT_GT(found, 0) << original << ": the text should hold an occurrence";
  // The first start from each index on that succeeds (len + 1: none).
  std::vector<int32_t> first_match(static_cast<size_t>(len) + 2, len + 1);
  for (int32_t s = len; s >= 0; --s) {
    first_match[static_cast<size_t>(s)] =
        matches[static_cast<size_t>(s)] ? s : first_match[static_cast<size_t>(s) + 1];
  }
  for (int32_t i = 0; i <= len; ++i) {
    const int32_t c = matcher.next_candidate(bytes(text), len, i);
    ASSERT_GE(c, i) << original;
    ASSERT_LE(c, len) << original;
    ASSERT_LE(c, first_match[static_cast<size_t>(i)]) << original << ": a start skipped";
    if (!matches[static_cast<size_t>(i)]) {
      ASSERT_GT(resume[static_cast<size_t>(i)], i) << original;
      ASSERT_LE(resume[static_cast<size_t>(i)], first_match[static_cast<size_t>(i) + 1])
          << original << ": a start resumed over";
    }
  }
  // Followed all at once, the search stops at the first start that
  // succeeds, and an attempt at any start answers as the walk did.
  matcher.simulate_all(true);
  matcher.compile(pair, bytes(text), len);
  for (int32_t i = 0; i <= len; ++i) {
    const int32_t first = first_match[static_cast<size_t>(i)];
    const int32_t c = matcher.next_candidate(bytes(text), len, i);
    ASSERT_EQ(c, std::min(first, len)) << original << ": followed at once from " << i;
    int32_t end = -1;
    ASSERT_EQ(matcher.match_at(bytes(text), len, c, end), c == first) << original;
    if (c == first) {
      ASSERT_EQ(end, resume[static_cast<size_t>(c)]) << original;
    }
  }
  for (int32_t s = 0; s <= len; ++s) {
    int32_t end = -1;
    ASSERT_EQ(matcher.match_at(bytes(text), len, s, end), matches[static_cast<size_t>(s)])
        << original << ": followed at once at " << s;
    if (matches[static_cast<size_t>(s)]) {
      ASSERT_EQ(end, resume[static_cast<size_t>(s)]) << original;
    } else {
      ASSERT_GT(end, s) << original;
      ASSERT_LE(end, first_match[static_cast<size_t>(s) + 1]) << original;
    }
  }
  matcher.simulate_all(false);
}

TEST(MatcherTest, SearchesSkipOnlyStartsThatFail) {
  // Every original occurs in the markup, which ends the text.
  const std::string text = all_bytes() + markup();
  // One original for each way of searching: a rare byte and a common pair,
  // ignore-case, ranges, a set of many ranges, the end of a streak, a
  // repetition first, negation, the end of the text, and repetitions that
  // stop at one, two or three bytes.
  const char* originals[] = {
      "&amp;",
      "an",
      R"(\-WORD)",
      R"(\5\5)",
      R"(\&aeiou\*\&aeiou\*)",
      R"(\l\?\l\5)",
      R"(\5\?\5.\5)",
      R"( \? \&,;\*)",
      R"(\?\5,)",
      R"(\?\5,\5\5\5)",
      R"(\~a\~<)",
      R"(>\J\])",
      R"(<\?\~\&>\*>)",
      R"((\?\~\&()\J\*))",
      R"(\_\?\~\&<,\*)",
      R"(\_\l\?\l=)",
      R"(\3a)",
      R"(p\-\&C \*)",
      R"(\&xz\'\_\*)",
      R"(\a\a\a)",
      // Longer than the 8 bytes whose shared bits a candidate is checked
      // against, with cases ignored, and at the very end of the text.
      "and more words",
      R"(\-AMP;NBSP)",
      R"(</p>\J)",
  };
  at_every_width(the_matcher(), [&] {
    for (const char* original : originals) check_search(original, text);
  });
}

TEST(MatcherTest, ByteSetSearchesSkipOnlyStartsThatFail) {
  // Byte sets of few ranges and of many on both offsets, the end of a streak,
  // and a leading repetition, each found once or twice amid random bytes
  // (not in the last block, which a narrower scan takes).
  const std::string random = all_bytes();
  const std::string text =
      random.substr(0, 1500) + " Zq 77% x9,123 <Br/> zQ xy\n" + random.substr(1500);
  const char* originals[] = {R"(\-zq)", R"(\-<br)", R"(\&qxz\*\&jvy\*)", R"(\5\?\5%)",
                             R"(\?\5,\5\5\5)"};
  at_every_width(the_matcher(), [&] {
    for (const char* original : originals) check_search(original, text);
  });
}

// A leading repetition's search stops at the byte after the streak; when
// the element after that one may take the end of the text, a streak that stops
// at the last byte is an occurrence and must not be skipped.
TEST(MatcherTest, StreaksThatStopAtTheLastByteAreFound) {
  const std::string random = all_bytes();
  const struct {
    const char* original;
    std::string text;
  } cases[] = {
      {R"(\?ab\])", "aab"},   {R"(\?ab\])", random + "aab"},
      {R"(\?ab\~c)", "xaab"}, {R"(\?ab\~c)", random + "xaab"},
      {R"(\?\5,\])", "12,"},  {R"(\?\5,\&x\]\*)", random + "12,"},
  };
  at_every_width(the_matcher(), [&] {
    for (const auto& c : cases) check_search(c.original, c.text);
  });
}

}  // namespace
}  // namespace engine
