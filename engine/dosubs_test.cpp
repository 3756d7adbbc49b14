// SPDX-License-Identifier: MIT
#include "engine/dosubs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_exit.h"
#include "engine/getsub.h"
#include "engine/intio.h"
#include "engine/run_state.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/pair_store.h"

namespace engine {
namespace {

using testsupport::compile_pair;
using testsupport::PairStore;
using namespace std::string_literals;

// Compiles substitution pairs, runs dosubs on short texts and compares the new text, the counts
// and the buffer the text was left in. The tables feed apply, which compiles a pair into a
// PairStore and hands it to run. There both buffers are guarded with a fill byte, the ProgramExit
// of a fatal end is caught, and everything is gathered into one Result. The -1 defaults mark
// values that were not set: after a fatal end nfound, fndbeg and fndend still hold them. The
// matcher tables are shared by all runs, while the buffers and the found record are new for each.
struct Result {
  std::string text;  // the new text, or the output of a fatal end
  int32_t nfound = -1;
  int32_t pchang = -1;
  int32_t fndbeg = -1;
  int32_t fndend = -1;
  bool fatal = false;
  Applied applied = Applied::kUnchanged;
};

// A stray write shows up only when it stores some other value, so this is a byte that none of the
// case texts contains.
constexpr uint8_t kUnwritten = 0xEE;

// Runs dosubs on a copy of the text and takes the new text from where it
// says it left it; the buffer it did not name must be as it was.
Result run(const CompiledPair& pair, const std::string& text, int32_t newsiz) {
  std::vector<uint8_t> oldstr(text.begin(), text.end());
  oldstr.push_back(kUnwritten);  // never read: the text ends before it
  std::vector<uint8_t> newstr(static_cast<size_t>(newsiz), kUnwritten);
  // Both copies include the fill bytes, so wherever run compares a buffer, a write just behind the
  // text is noticed as well as a change within it.
  const std::vector<uint8_t> old_before = oldstr;
  const std::vector<uint8_t> new_before = newstr;
  int32_t newlen = -1;
  // Starts at -1 so that a record dosubs leaves alone cannot pass for a real result such as nfound
  // 0.
  FoundRecord found{-1, -1, -1};
  Result r;
  testsupport::CapturedStdout capture;
  try {
    static MatcherTables tables;  // large: one for the whole test program
    r.applied = dosubs(tables, pair, newsiz, static_cast<int32_t>(text.size()), oldstr.data(),
                       newlen, newstr.data(), found, r.pchang);
  } catch (const suite::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    // The return below comes before the record is copied, so nfound, fndbeg and fndend keep -1.
    // pchang was passed by reference and holds whatever dosubs last stored there.
    r.fatal = true;
    r.text = capture.text();
    return r;
  }
  // Only a fatal end may print; a run that returns must leave standard output empty.
  EXPECT_EQ(capture.text(), "");
  switch (r.applied) {
    // The result is the first newlen bytes of newstr; the rest of that buffer is not looked at.
    case Applied::kNewText:
      r.text = std::string(newstr.begin(), newstr.begin() + newlen);
      EXPECT_EQ(oldstr, old_before) << "the old text changed";
      break;
    // The text may have shrunk, so newlen cuts it: "colour, colours!" has 16 bytes and becomes
    // "color, colors!" with 14. What the old text leaves behind those 14 bytes is not compared.
    case Applied::kInPlace:
      r.text = std::string(oldstr.begin(), oldstr.begin() + newlen);
      EXPECT_EQ(newstr, new_before) << "the other buffer was written";
      break;
    case Applied::kUnchanged:  // nothing found, or a locating pair
      r.text = text;
      EXPECT_EQ(newlen, -1) << "newlen written although the text stays";
      EXPECT_EQ(oldstr, old_before);
      EXPECT_EQ(newstr, new_before);
      break;
  }
  r.nfound = found.nfound;
  r.fndbeg = found.fndbeg;
  r.fndend = found.fndend;
  return r;
}

// The compiled pair points into the arrays of store, so store has to live until run has returned.
// A failed compile is reported with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function
// that returns a value. The default limit leaves ample room for the short texts of the tables.
Result apply(const std::string& original, const std::string& substitution, const std::string& text,
             int32_t newsiz = 1000) {
  PairStore store;
  EXPECT_TRUE(compile_pair(store, original, substitution)) << original;
  return run(store.pair, text, newsiz);
}

// nfound counts the occurrences, pchang only those whose replacement differs from what stood
// there. With \-html and HTML on "HTML html hTmL" all three are found, but the first already reads
// HTML, so the counts are 3 and 2. Replacing abc by abc in "abcabc" gives 2 and 0.
struct ReplaceCase {
  std::string original;
  std::string substitution;
  std::string text;
  std::string expected;
  int32_t nfound;
  int32_t pchang;
};

// GoogleTest finds this overload through the namespace of its argument and uses it to name a
// failing case; without it the parameter would be shown as raw bytes.
void PrintTo(const ReplaceCase& c, std::ostream* os) {
  *os << c.original << " / " << c.substitution << " on \"" << c.text << "\"";
}

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, NewTextAndCounts) {
  const ReplaceCase& c = GetParam();
  Result r = apply(c.original, c.substitution, c.text);
  // Stops here on a fatal end: text then holds the error message and nfound is -1, so the
  // comparisons below would only repeat the failure.
  ASSERT_FALSE(r.fatal) << r.text;
  EXPECT_EQ(r.text, c.expected);
  EXPECT_EQ(r.nfound, c.nfound);
  EXPECT_EQ(r.pchang, c.pchang);
}

// Worked examples of the language.
INSTANTIATE_TEST_SUITE_P(
    Examples, ReplaceTest,
    ::testing::Values(ReplaceCase{"colour", "color", "colour colours", "color colors", 2, 2},
                      ReplaceCase{R"(\-html)", "HTML", "HTML html hTmL", "HTML HTML HTML", 3, 2},
                      ReplaceCase{R"(\M\J)", R"(\J)", "a\r\nb\r\n\r", "a\nb\n\r", 2, 2},
                      ReplaceCase{R"(<\?\~\&>\*>)", "", "<b>bold</b> x", "bold x", 2, 2},
                      ReplaceCase{R"(\5\?\5)", "#", "a12b3c", "a#b#c", 2, 2},
                      ReplaceCase{R"(\3e)", "E", "x\xe5y\x65", "xEye", 1, 1},
                      ReplaceCase{R"(\ )", "0", "a\0b"s, "a0b", 1, 1}));

// Where occurrences begin and end: one attempt per start position,
// possessive repetition, the end of the text, negation, case modes.
INSTANTIATE_TEST_SUITE_P(
    Scan, ReplaceTest,
    ::testing::Values(ReplaceCase{"ab", "X", "aab", "aX", 1, 1},
                      ReplaceCase{"aa", "X", "aaa", "Xa", 1, 1},
                      ReplaceCase{R"(a\?b)", "X", "abbbc", "Xc", 1, 1},
                      ReplaceCase{R"(a\?bb)", "X", "abbb abb ab", "abbb abb ab", 0, 0},
                      ReplaceCase{R"(\?x)", "-", "ab", "-a-b-", 3, 3},
                      ReplaceCase{R"(\?\&ab\*)", "-", "abcab", "--c--", 4, 4},
                      ReplaceCase{R"(\-)", ".", "ab", ".a.b.", 3, 3},
                      ReplaceCase{R"(\])", "!", "abc", "abc!", 1, 1},
                      ReplaceCase{R"(\])", "!", "", "!", 1, 1},
                      ReplaceCase{R"(\-)", "x", "", "x", 1, 1}, ReplaceCase{"a", "x", "", "", 0, 0},
                      ReplaceCase{R"(abc\])", "X", "abcabc", "abcX", 1, 1},
                      ReplaceCase{R"(\?a\])", "#", "baa", "b##", 2, 2},
                      ReplaceCase{R"(x\~y)", "-", "ax", "a-", 1, 1},
                      ReplaceCase{R"(x\~y)", "-", "xyxz", "xy-", 1, 1},
                      ReplaceCase{R"(\~x)", "-", "ab", "---", 3, 3},
                      ReplaceCase{R"(x\~\&y\]\*)", "-", "xy xz x", "xy - x", 1, 1},
                      ReplaceCase{R"(x\&y\]\*)", "-", "xz xy x", "xz - -", 2, 2},
                      ReplaceCase{R"(A\-b)", "#", "Ab aB AB", "# aB #", 2, 2},
                      ReplaceCase{R"(\-ab)", "#", "AB", "#", 1, 1},
                      ReplaceCase{R"(\-a\=b)", "#", "AB Ab", "AB #", 1, 1},
                      ReplaceCase{R"(\&\-a\*)", "#", "aAb", "##b", 2, 2},
                      ReplaceCase{R"(\&\-q\*b)", "#", "qB QB qb", "# # #", 3, 3},
                      ReplaceCase{"abc", "abc", "abcabc", "abcabc", 2, 0}));

// The one-position commands, each matched against every kind of byte.
const std::string kMixed = "aZ5+-'\"\t \r\n!";
INSTANTIATE_TEST_SUITE_P(
    Classes, ReplaceTest,
    ::testing::Values(ReplaceCase{R"(\')", "#", kMixed, "aZ5+-##\t \r\n!", 2, 2},
                      ReplaceCase{R"(\_)", "#", kMixed, "aZ5+-'\"##\r\n!", 2, 2},
                      ReplaceCase{R"(\+)", "#", kMixed, "aZ5+-'\"####!", 4, 4},
                      ReplaceCase{R"(\5)", "#", kMixed, "aZ#+-'\"\t \r\n!", 1, 1},
                      ReplaceCase{R"(\6)", "#", kMixed, "aZ5##'\"\t \r\n!", 2, 2},
                      ReplaceCase{R"(\l)", "#", kMixed, "#Z5+-'\"\t \r\n!", 1, 1},
                      ReplaceCase{R"(\u)", "#", kMixed, "a#5+-'\"\t \r\n!", 1, 1},
                      ReplaceCase{R"(\-\l)", "#", kMixed, "##5+-'\"\t \r\n!", 2, 2},
                      ReplaceCase{R"(\-\u)", "#", kMixed, "##5+-'\"\t \r\n!", 2, 2},
                      ReplaceCase{R"(\a)", "#", kMixed, "############", 12, 12},
                      ReplaceCase{R"(\~\a)", "#", kMixed, kMixed + "#", 1, 1},
                      ReplaceCase{R"(\~\&\l\u\*)", "#", kMixed, "aZ###########", 11, 11}));

// The specials that rework each occurrence character by character.
INSTANTIATE_TEST_SUITE_P(
    Mapping, ReplaceTest,
    ::testing::Values(ReplaceCase{R"(\a\?\a)", R"(\u)", "hello World", "HELLO WORLD", 1, 1},
                      ReplaceCase{R"(\a\?\a)", R"(\u)", "ABC", "ABC", 1, 0},
                      ReplaceCase{R"(\a\?\a)", R"(\l)", "hello World", "hello world", 1, 1},
                      ReplaceCase{R"(\l\?\&\l \*)", R"(\x)", "hello world;again",
                                  "Hello world;again", 2, 1},
                      ReplaceCase{R"(\&\l\u\*\?\l)", R"(\x)", "World again", "World again", 2, 0},
                      ReplaceCase{R"(\5\l)", R"(\x)", "1a 2b", "1A 2b", 2, 1},
                      ReplaceCase{R"(\a\?\a)", R"(\e\\n\J)", R"(a\nb\c\)", "a\nb\\c\\", 1, 1},
                      ReplaceCase{R"(x\\)", R"(\e\\n\J)", R"(x\n)", R"(x\n)", 1, 0},
                      ReplaceCase{R"(\a\?\a)", R"(\e&amp;&)", "a&amp;b&c&am", "a&b&c&am", 1, 1},
                      ReplaceCase{R"(\a\?\a)", R"(\e-+)", "a-b-", "a+b+", 1, 1},
                      ReplaceCase{R"(\a\?\a)", R"(\e--)", "a-b-", "a-b-", 1, 0},
                      ReplaceCase{R"(\a\?\a)", R"(\r-)", "a-b-", "ab", 1, 1},
                      ReplaceCase{R"(\a\?\a)", R"(\r--)", "a-b-", "a-b-", 1, 0},
                      ReplaceCase{R"(\a\?\a)", R"(\r<&lt;)", "<p>x<", "&lt;p>x&lt;", 1, 1},
                      ReplaceCase{"-", R"(\r-x)", "a--", "axx", 2, 2},
                      ReplaceCase{R"(\a\?\a)", R"(\r-)", "ab", "ab", 1, 0}));

// Positions count from 1 and fndend is inclusive: the second ab of "ab ab ab" is 4 to 5. An empty
// occurrence has fndend one below fndbeg, as \] on "abc" gives 4 and 3. When the wanted occurrence
// does not exist, the range is the empty one behind the text, so "xx" gives 3 and 2 and an empty
// text gives 1 and 0.
struct LocateCase {
  std::string original;
  std::string substitution;
  std::string text;
  int32_t nfound;
  int32_t fndbeg;
  int32_t fndend;
};

void PrintTo(const LocateCase& c, std::ostream* os) {
  *os << c.original << " / " << c.substitution << " on \"" << c.text << "\"";
}

class LocateTest : public ::testing::TestWithParam<LocateCase> {};

// The text is not compared here; where dosubs reports kUnchanged, run has already checked that
// neither buffer was written.
TEST_P(LocateTest, FindsTheChosenOccurrence) {
  const LocateCase& c = GetParam();
  Result r = apply(c.original, c.substitution, c.text);
  ASSERT_FALSE(r.fatal) << r.text;
  EXPECT_EQ(r.nfound, c.nfound);
  // Locating alters nothing, however many occurrences are counted on the way.
  EXPECT_EQ(r.pchang, 0);
  EXPECT_EQ(r.fndbeg, c.fndbeg);
  EXPECT_EQ(r.fndend, c.fndend);
}

// \f2 stops at the second of three occurrences, so nfound is 2 and not 3. A missing count and a
// count of 0 compile to the same value and give the last occurrence, 7 to 8. \f4 asks for one more
// than there are: nfound is 3, the number seen, and the range is 9 to 8. In the \?x row the
// occurrences are empty, and the second one lies before the b, at 2 to 1.
INSTANTIATE_TEST_SUITE_P(Counts, LocateTest,
                         ::testing::Values(LocateCase{"ab", R"(\f1)", "ab ab ab", 1, 1, 2},
                                           LocateCase{"ab", R"(\f2)", "ab ab ab", 2, 4, 5},
                                           LocateCase{"ab", R"(\f3)", "ab ab ab", 3, 7, 8},
                                           LocateCase{"ab", R"(\f)", "ab ab ab", 3, 7, 8},
                                           LocateCase{"ab", R"(\f0)", "ab ab ab", 3, 7, 8},
                                           LocateCase{"ab", R"(\f4)", "ab ab ab", 3, 9, 8},
                                           LocateCase{"ab", R"(\s)", "xx", 0, 3, 2},
                                           LocateCase{"ab", R"(\c1)", "", 0, 1, 0},
                                           LocateCase{R"(\])", R"(\v)", "abc", 1, 4, 3},
                                           LocateCase{R"(\?x)", R"(\^2)", "ab", 2, 2, 1}));

// Runs each case twice, at the exact size and one byte below it. Replacing a by bb in "aa" needs 4
// bytes, so a limit of 4 passes and 3 is fatal. The x to y row finds nothing in "abc" and its text
// stays as it is, yet a limit of 2 is still fatal, because unmatched bytes are counted against the
// limit too.
TEST(DosubsTest, NewTextMayReachTheLimitButNotPassIt) {
  // Ordinary and mapping kinds, and the provisional copy of an unmatched
  // byte: each is tested before it is appended.
  const struct {
    std::string original, substitution, text;
    int32_t fits;  // the smallest limit that holds the new text
  } cases[] = {
      {"a", "bb", "aa", 4},     {R"(\])", "!", "abc", 4},
      {"x", "y", "abc", 3},     {R"(\a\?\a)", R"(\r-xyz)", "a-", 4},
      {R"(\?x)", "-", "ab", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.original + " / " + c.substitution);
    Result ok = apply(c.original, c.substitution, c.text, c.fits);
    EXPECT_FALSE(ok.fatal) << ok.text;
    // Makes sure that fits is the true length of the result, so that the next run is short by just
    // one byte.
    EXPECT_EQ(static_cast<int32_t>(ok.text.size()), c.fits);
    Result over = apply(c.original, c.substitution, c.text, c.fits - 1);
    EXPECT_TRUE(over.fatal);
    // The message names the limit that was passed in, not the size that would have been needed.
    EXPECT_EQ(over.text,
              "\a*** Out of storage.  Buffer size is " + std::to_string(c.fits - 1) + ".\n");
  }
}

// A pair that never makes the text longer writes over the old text, also
// where occurrences shrink it; any other writes the new text elsewhere.
TEST(DosubsTest, PairsThatNeverLengthenChangeTheTextInPlace) {
  // What counts is whether the pair could lengthen some text, not whether it does so here. a\?b
  // can match a lone a, so the two-byte substitution may grow it: "aab" becomes "abab" in the
  // other buffer. With \ry- each y becomes one "-" and the text stays in place, while \ry--
  // doubles it and needs newstr. In the \ebbc row the run abbb holds one bb, which turns into c,
  // and the last b stays: acb.
  const struct {
    std::string original, substitution, text, expected;
    Applied applied;
  } cases[] = {
      {"colour", "color", "colour, colours!", "color, colors!", Applied::kInPlace},
      {"ab", "ba", "abab xab", "baba xba", Applied::kInPlace},
      {"ab", "ab", "abab", "abab", Applied::kInPlace},  // found, nothing changed
      {R"(<\?\~\&>\*>)", "", "<b>bold</b> <i>x</i>", "bold x", Applied::kInPlace},
      {R"(\-kvx)", R"(\x)", "kvx KVX", "Kvx KVX", Applied::kInPlace},
      {R"(\l\?\l)", R"(\u)", "ab, cd", "AB, CD", Applied::kInPlace},
      {"a\\?b", R"(\ebbc)", "abbbab", "acbab", Applied::kInPlace},
      {"x\\?y", R"(\ry-)", "xyyzxy", "x--zx-", Applied::kInPlace},
      {"x\\?y", R"(\ry--)", "xyzxy", "x--zx--", Applied::kNewText},
      {"ab", "abc", "abab", "abcabc", Applied::kNewText},
      {R"(a\?b)", "ab", "aab", "abab", Applied::kNewText},  // an occurrence may be one byte
      {R"(\?x)", "", "ab", "ab", Applied::kInPlace},        // empty occurrences
      {R"(\?x)", "-", "ab", "-a-b-", Applied::kNewText},
      {R"(\])", "!", "abc", "abc!", Applied::kNewText},  // the end of the text
      {R"(\~a)", "-", "ab", "a--", Applied::kNewText},   // takes a byte or the end
      {"q", "", "abc", "abc", Applied::kUnchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.original + " / " + c.substitution + " on " + c.text);
    Result r = apply(c.original, c.substitution, c.text);
    ASSERT_FALSE(r.fatal) << r.text;
    EXPECT_EQ(r.text, c.expected);
    // A pair that could work in place still reports kUnchanged when nothing is found, as the q row
    // shows; ab replaced by ab is found and so reports kInPlace.
    EXPECT_EQ(r.applied, c.applied);
  }
}

TEST(DosubsTest, TheXResetLastsForTheRestOfTheCall) {
  // After the first letter no letter of any later occurrence changes, but
  // a second call starts afresh.
  PairStore store;
  // The pair is compiled once and used for both runs, so a leftover of the first run in the pair
  // or in the shared tables would show in the second.
  ASSERT_TRUE(compile_pair(store, R"(\l\?\l)", R"(\x)"));
  Result first = run(store.pair, "one two", 100);
  EXPECT_EQ(first.text, "One two");
  // If the reset outlived the call, the t would stay small and pchang would be 0.
  Result second = run(store.pair, "three", 100);
  EXPECT_EQ(second.text, "Three");
  EXPECT_EQ(second.pchang, 1);
}

TEST(DosubsTest, UnknownCodesAreProgramErrors) {
  PairStore store;
  // This pair is put together by hand because getsub refuses to compile it: position 0 is the
  // character a, position 1 carries the letter b as a command, which the language does not have.
  store.pair.orgmax = 2;
  store.org = {'a', 0};
  store.mod = {0, 'b'};
  // The pair holds plain pointers, so it is set to the arrays again after they have been given new
  // contents.
  store.pair.orgstr = store.org.data();
  store.pair.orgmod = store.mod.data();
  store.pair.trnmax = 0;
  // Reached only when the attempt gets to the bad position.
  Result r = run(store.pair, "xa", 10);
  EXPECT_TRUE(r.fatal);
  // 98 is the character code of the b in orgmod. The x of the text does not match position 0, so
  // only the attempt at the a gets as far as the bad command.
  EXPECT_EQ(r.text, "0 98\n\a*** Program error in dosubs.\n");

  // Both positions are plain characters now, an a and a NUL. The text "a" does not contain that
  // pair, so the error below must come without any occurrence.
  store.mod = {0, 0};
  store.pair.orgmod = store.mod.data();
  for (uint8_t letter : {'m', 'q', 'd'}) {
    store.trn[0] = letter;
    // A negative trnmax marks a substitution special whose letter is trnstr[0]; -1 means that the
    // letter stands alone.
    store.pair.trnmax = -1;
    Result bad = run(store.pair, "a", 10);
    EXPECT_TRUE(bad.fatal);
    EXPECT_EQ(bad.text, "\a*** Program error in dosubs.\n");
  }
}

}  // namespace
}  // namespace engine
