// SPDX-License-Identifier: MIT
#include "engine/two_way.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace engine {
namespace {

// The first q >= from with the needle at q, or -1, byte by byte.
int32_t plain_find(const std::string& text, const std::string& needle, int32_t from) {
  const auto len = static_cast<int32_t>(text.size());
  const auto m = static_cast<int32_t>(needle.size());
  for (int32_t q = from; q + m <= len; ++q) {
    if (text.compare(static_cast<size_t>(q), static_cast<size_t>(m), needle) == 0) return q;
  }
  return -1;
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Every place from 0 to past the end, asked afresh and then in a row, on
// one prepared search.
void expect_as_plain(const std::string& needle, const std::string& text) {
  TwoWay fresh;
  TwoWay row;
  row.prepare(bytes(needle), static_cast<int32_t>(needle.size()));
  const auto len = static_cast<int32_t>(text.size());
  for (int32_t from = 0; from <= len; ++from) {
    const int32_t want = plain_find(text, needle, from);
    const std::string label =
        "needle \"" + needle + "\" text \"" + text + "\" from " + std::to_string(from);
    fresh.prepare(bytes(needle), static_cast<int32_t>(needle.size()));
    ASSERT_EQ(fresh.find(bytes(text), len, from), want) << label;
    ASSERT_EQ(row.find(bytes(text), len, from), want) << label << ", in a row";
  }
}

// Needles whose critical factorisation lies at either end or in between,
// with periods short and long, and bytes at both ends of the byte order;
// occurrences at the text's first and last place, overlapping ones, and
// near misses on either side of the cut.
TEST(TwoWayTest, FindsWhatAPlainSearchFinds) {
  const std::string kCases[][2] = {
      {"a", "bab"},
      {"a", "a"},
      {"aaaa", "aaaaaaa"},
      {"aaaa", "aaabaaaabaaa"},
      {"ab", "abab"},
      {"ba", "abbaba"},
      {"aab", "aaaabaab"},
      {"abaab", "abaabaabaababaab"},
      {"abab", "xabababab"},
      {"abcabc", "abcabdabcabcabc"},
      {"zzzazzz", "zzzzazzzazzzzazzz"},
      {"azzzz", "zzzzazzzzaazzzz"},
      {"zyxwv", "zyxwvzyxwzyxwv"},
      {"vwxyz", "vwxyvwxyzvwxyz"},
      {"aabaabaa", "aabaabaabaabaa"},
      {"abaabaa", "abaabababaabaaba"},
      {std::string("\0\xff\0", 3), std::string("\xff\0\xff\0\0\xff\0", 7)},
      {std::string("\xff\xff\x00", 3), std::string("\xff\xff\xff\x00\xff\x00", 6)},
      {"needle", "needle"},
      {"needle", "needl"},
      {"longer than the text", "short"},
  };
  for (const auto& c : kCases) expect_as_plain(c[0], c[1]);
}

// Random needles and texts over alphabets of one to three letters, the
// text mostly the needle's own pieces: periodic needles, many occurrences,
// near misses everywhere.
TEST(TwoWayTest, FindsWhatAPlainSearchFindsOnRandomPieces) {
  std::mt19937 rng(3535);
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  for (int round = 0; round < 3000; ++round) {
    const int letters = 1 + below(3);
    std::string needle(static_cast<size_t>(1 + below(12)), 'a');
    for (char& c : needle) c = static_cast<char>('a' + below(letters));
    if (below(2) == 0) needle = needle.substr(0, 1 + below(3)) + needle + needle;
    std::string text;
    while (text.size() < static_cast<size_t>(below(80))) {
      if (below(3) == 0) {
        text += static_cast<char>('a' + below(letters));
      } else {
        text += needle.substr(0, static_cast<size_t>(below(static_cast<int>(needle.size()) + 1)));
      }
    }
    expect_as_plain(needle, text);
  }
}

// Searches in a row that jump ahead by varying steps, within and past
// the last occurrence, and back; and a search whose text grew shorter.
TEST(TwoWayTest, SearchesInARowAgreeWhateverTheSteps) {
  std::mt19937 rng(77);
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  for (int round = 0; round < 300; ++round) {
    const std::string needle = below(2) ? std::string(static_cast<size_t>(5 + below(80)), 'a')
                                        : std::string("aab") + std::string(70, 'a');
    std::string text(static_cast<size_t>(200 + below(600)), 'a');
    for (int k = below(20); k > 0; --k)
      text[static_cast<size_t>(below(static_cast<int>(text.size())))] = 'b';
    TwoWay search;
    search.prepare(bytes(needle), static_cast<int32_t>(needle.size()));
    auto len = static_cast<int32_t>(text.size());
    for (int32_t from = 0; from <= len; from += below(3) == 0 ? below(120) : 1 + below(3)) {
      if (below(50) == 0) from = below(from + 1);  // back
      if (below(100) == 0) {
        text.resize(text.size() - static_cast<size_t>(below(20)));
        len = static_cast<int32_t>(text.size());
        if (from > len) break;
      }
      ASSERT_EQ(search.find(bytes(text), len, from), plain_find(text, needle, from))
          << "round " << round << " from " << from;
    }
  }
}

}  // namespace
}  // namespace engine
