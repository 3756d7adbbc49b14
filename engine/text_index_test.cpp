// SPDX-License-Identifier: MIT
#include "engine/text_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/compiled_original.h"
#include "engine/dopair.h"
#include "engine/intio.h"
#include "engine/run_state.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/pair_store.h"

namespace engine {
namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Which originals the index of a text rules out: only those that need a
// byte pair the text lacks, whatever case modes, sets, repetitions and
// ends of text they hold.
TEST(TextIndexTest, RulesOutOnlyOriginalsThatNeedAMissingBytePair) {
  struct Case {
    std::string original;
    std::string text;
    bool may_match;
  };
  const std::vector<Case> cases = {
      {"colour", "the color of it", false},  // no "ou"
      {"colour", "colo ur", false},
      {"colour", "ou col ol lo ur", true},  // every byte pair, though not the word
      {R"(\-ou)", "OU", true},              // case folded into the sets
      {R"(\-ou)", "o u", false},
      {R"(o\?xu)", "oxu", true},  // a repetition may take no byte or many
      {R"(o\?xu)", "o u", true},
      {R"(a\~b)", "a", true},     // a negated class the end of the text satisfies
      {R"(o\~\])", "ao", false},  // any byte after the "o", and none follows it
      {R"(o\])", "ao", true},
      {R"(\5\5)", "1a2", false},
      {R"(\5\5)", "a12", true},
      {R"(\&xy\*z)", "xy zz", false},
      {R"(\&xy\*z)", "yz", true},
      {R"(\&xy\*z)", "az", false},
      {"ab", "a", false},  // a text of one byte holds no byte pair
      {"a", "", true},
  };
  testsupport::PairStore store;
  auto original = std::make_unique<CompiledOriginal>();
  for (const Case& c : cases) {
    ASSERT_TRUE(testsupport::compile_pair(store, c.original, "X")) << c.original;
    original->compile(store.pair);
    TextIndex index;
    index.build(bytes(c.text), static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(index.may_match(*original), c.may_match) << c.original << " on \"" << c.text << "\"";
  }
}

// The driver on one text with the run's index: pairs from memory, one
// call each, as a program applies them.
class TextIndexRunTest : public ::testing::Test {
 protected:
  void SetUp() override { start("abcd efgh"); }

  void start(const std::string& text) {
    std::fill(buf1_.begin(), buf1_.end(), 0);
    std::copy(text.begin(), text.end(), buf1_.begin());
    text_ =
        TextBuffers{kBufsiz, static_cast<int32_t>(text.size()), buf1_.data(), 0, buf2_.data(), 0};
    reset_ = 1;
  }

  // Applies one pair; what it found.
  int32_t apply(const std::string& original, const std::string& substitution) {
    setbuf(run_.ciobuf, bytes(original), static_cast<int32_t>(original.size()), bytes(substitution),
           static_cast<int32_t>(substitution.size()));
    testsupport::CapturedStdout quiet;
    int32_t pfound = -1;
    int32_t pchang = -1;
    EXPECT_EQ(dopair(run_, reset_, 0, 0, "sys_fil", pair_, mem_, text_, pfound, pchang), kPairDone);
    reset_ = 0;
    return pfound;
  }

  // Pairs that find nothing until the index is built: the one after
  // kMisses of them builds it.
  void build_index() {
    for (int32_t k = 0; k <= TextIndex::kMisses; ++k) EXPECT_EQ(apply("qq", "Q"), 0);
    ASSERT_TRUE(run_.text_index.known());
  }

  std::string current() const {
    return std::string(text_.current(), text_.current() + text_.current_len());
  }

  // The run's index holds every byte pair of the current text.
  void expect_index_covers_text() {
    ASSERT_TRUE(run_.text_index.known());
    TextIndex fresh;
    fresh.build(text_.current(), text_.current_len());
    EXPECT_TRUE(run_.text_index.covers(fresh)) << current();
  }

  static constexpr int32_t kBufsiz = 256;
  std::vector<uint8_t> org_ = std::vector<uint8_t>(128), mod_ = std::vector<uint8_t>(128),
                       trn_ = std::vector<uint8_t>(128), memstr_ = std::vector<uint8_t>(64),
                       buf1_ = std::vector<uint8_t>(kBufsiz), buf2_ = std::vector<uint8_t>(kBufsiz);
  CompiledPair pair_{128, 0, org_.data(), mod_.data(), 128, 0, trn_.data()};
  Memory mem_{64, -1, memstr_.data()};
  TextBuffers text_{};
  suite::Channels channels_;  // none opened: the source is the internal buffer
  RunState run_{channels_};
  int32_t reset_ = 1;
};

// Each replacement's byte pairs, its two junctions with the text around it
// included, are found by the next pairs: written over the old text or into
// the other buffer, replaced by nothing, at the ends of the text, mapped.
TEST_F(TextIndexRunTest, ReplacementsAddTheirBytePairsAndJunctions) {
  struct Case {
    std::string original, substitution;  // applied once the index is built
    std::string result;
    std::vector<std::string> now_found;  // each found once in the result
  };
  const std::vector<Case> cases = {
      {"bc", "XY", "aXYd efgh", {"aX", "XY", "Yd"}},    // over the old text
      {"bc", "XYZ", "aXYZd efgh", {"aX", "YZ", "Zd"}},  // into the other buffer
      {"bc", "", "ad efgh", {"ad"}},                    // replaced by nothing
      {"d e", "", "abcfgh", {"cf"}},
      {"ab", "Z", "Zcd efgh", {"Zc"}},                            // at the start
      {"gh", "ZZ", "abcd efZZ", {"fZ", "ZZ"}},                    // at the end
      {R"(\&bf\*)", "Q", "aQcd eQgh", {"aQ", "Qc", "eQ", "Qg"}},  // several occurrences
      {"c", R"(\u)", "abCd efgh", {"bC", "Cd"}},                  // mapped in place
      {"c", R"(\rcXYZ)", "abXYZd efgh", {"bX", "Zd"}},            // mapped into the other buffer
  };
  for (const Case& c : cases) {
    start("abcd efgh");
    build_index();
    EXPECT_EQ(apply(c.original, c.substitution), c.original == R"(\&bf\*)" ? 2 : 1);
    EXPECT_EQ(current(), c.result);
    expect_index_covers_text();
    for (const std::string& found : c.now_found) {
      EXPECT_EQ(apply(found, found), 1) << c.original << " -> " << c.substitution << ": " << found;
    }
  }
}

// A selection and a deselection leave a text whose byte pairs the index
// does not hold: it is forgotten, and built again for the new text.
TEST_F(TextIndexRunTest, SelectionsForgetTheIndex) {
  build_index();
  EXPECT_EQ(apply("efgh", R"(\s)"), 1);
  EXPECT_FALSE(run_.text_index.known());
  EXPECT_EQ(current(), "efgh");
  build_index();
  expect_index_covers_text();
  EXPECT_EQ(apply("fg", "X"), 1);
  apply(R"(\d)", "");
  EXPECT_FALSE(run_.text_index.known());
  EXPECT_EQ(current(), "abcd eXh");
  build_index();
  EXPECT_EQ(apply("d e", "d e"), 1);
  EXPECT_EQ(apply("eX", "eX"), 1);
  EXPECT_EQ(apply("ab", "ab"), 1);
}

// A case change writes over the text where it lies: its byte pairs and
// junctions join the index.
TEST_F(TextIndexRunTest, CaseChangesAddTheirBytePairs) {
  build_index();
  EXPECT_EQ(apply("bc", R"(\^)"), 1);
  EXPECT_EQ(current(), "aBCd efgh");
  expect_index_covers_text();
  for (const std::string found : {"aB", "BC", "Cd"}) EXPECT_EQ(apply(found, found), 1) << found;
  EXPECT_EQ(apply(R"(\&BC\*)", R"(\v1)"), 1);  // the first occurrence only
  EXPECT_EQ(current(), "abCd efgh");
  for (const std::string found : {"ab", "bC"}) EXPECT_EQ(apply(found, found), 1) << found;
}

// A caller that writes the text itself says so, and the index goes.
TEST_F(TextIndexRunTest, TextWrittenByTheCallerForgetsTheIndex) {
  build_index();
  const std::string page = "zyxw vuts";  // as long as the text, in the same buffer
  std::copy(page.begin(), page.end(), text_.current());
  run_.text_written();
  EXPECT_FALSE(run_.text_index.known());
  EXPECT_EQ(apply("yx", "yx"), 1);
}

// A pair that the index rules out counts as one that found nothing: the
// report, the totals and the text as if it had been searched.
TEST_F(TextIndexRunTest, RuledOutPairsCountAsSearched) {
  build_index();
  const int32_t before = run_.cmpair.totfal;
  setbuf(run_.ciobuf, bytes("zq"), 2, bytes("Z"), 1);
  testsupport::CapturedStdout report;
  int32_t pfound = -1;
  int32_t pchang = -1;
  EXPECT_EQ(dopair(run_, 0, 1, 0, "sys_fil", pair_, mem_, text_, pfound, pchang), kPairDone);
  EXPECT_EQ(report.text(), "  \nzq\n   found:         0   changed:         0   substitution: Z\n");
  EXPECT_EQ(pfound, 0);
  EXPECT_EQ(pchang, 0);
  EXPECT_EQ(run_.cmpair.totfal, before + 1);
  EXPECT_EQ(current(), "abcd efgh");
}

}  // namespace
}  // namespace engine
