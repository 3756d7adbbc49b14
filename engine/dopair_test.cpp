// SPDX-License-Identifier: MIT
#include "engine/dopair.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/channels.h"
#include "common/program_exit.h"
#include "engine/getsub.h"
#include "engine/intio.h"
#include "engine/io.h"
#include "engine/pair_cache.h"
#include "engine/pair_observer.h"
#include "engine/run_state.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/message_lines.h"
#include "tests/support/run.h"

namespace engine {
namespace {

using testsupport::fatal_line;

constexpr int32_t kFatal = -1;  // the call ended the program
constexpr int32_t kChannel = 1;

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Runs the driver as a program does: its own buffers, one call per pair,
// reopening the source when asked.
class DopairTest : public ::testing::Test {
 protected:
  suite::Channels channels_;  // the test run's file channels
  // A new run, also for a test that starts again halfway.
  void SetUp() override {
    run_ = std::make_unique<RunState>(channels_);
    channels_.close_all();
  }
  void TearDown() override { channels_.close_all(); }

  // The text to work on, in buffers of bufsiz bytes; the first call
  // afterwards starts a new run.
  void start(const std::string& text, int32_t bufsiz = 64, int32_t orgsiz = 128,
             int32_t trnsiz = 128, int32_t memsiz = 32) {
    org_.assign(orgsiz, 0);
    mod_.assign(orgsiz, 0);
    trn_.assign(trnsiz, 0);
    mem_.assign(memsiz, 0);
    buf1_.assign(bufsiz, 0);
    buf2_.assign(bufsiz, 0);
    pair_ = CompiledPair{orgsiz, 0, org_.data(), mod_.data(), trnsiz, 0, trn_.data()};
    memory_ = Memory{memsiz, 77, mem_.data()};
    text_ = TextBuffers{bufsiz, 0, buf1_.data(), 0, buf2_.data(), 0};
    std::copy(text.begin(), text.end(), buf1_.begin());
    text_.lenstr = static_cast<int32_t>(text.size());
    reset_ = 1;
  }

  int32_t call(int32_t sbchan, const std::string& sbname) {
    testsupport::CapturedStdout capture;
    int32_t result;
    try {
      result =
          dopair(*run_, reset_, verbos_, sbchan, sbname, pair_, memory_, text_, pfound_, pchang_);
    } catch (const suite::ProgramExit& e) {
      EXPECT_EQ(e.code, 1);
      result = kFatal;
    }
    reset_ = 0;
    out_ += capture.text();
    return result;
  }

  // One pair from memory, as a program that generates its pairs does.
  int32_t call_pair(const std::string& original, const std::string& substitution) {
    setbuf(run_->ciobuf, bytes(original), static_cast<int32_t>(original.size()),
           bytes(substitution), static_cast<int32_t>(substitution.size()));
    return call(0, "sys_fil");
  }

  // Opens a substitutions file holding source on the channel.
  void open_source(const std::string& source) {
    source_name_ = dir_.file("subs.txt");
    testsupport::write_file(source_name_, source);
    openru(channels_, source_name_, kChannel);
  }

  // The next call on the file; a reopen is done as a program does it.
  int32_t next() {
    const int32_t result = call(kChannel, source_name_);
    if (result == kReopen) {
      closu(channels_, kChannel, source_name_);
      openru(channels_, source_name_, kChannel);
      if (run_->pair_cache != nullptr) run_->pair_cache->start_pass();
    }
    return result;
  }

  // Runs a whole substitutions file until the end, a stop or a fatal end;
  // the results of all calls. A driver that never ends fails the test
  // instead of hanging it.
  std::vector<int32_t> run_file(const std::string& source) {
    open_source(source);
    std::vector<int32_t> results;
    do {
      if (results.size() > 5000) {
        ADD_FAILURE() << "the source never ends";
        break;
      }
      results.push_back(next());
    } while (results.back() == kPairDone || results.back() == kReopen);
    return results;
  }

  std::string current() const {
    return std::string(text_.current(), text_.current() + text_.current_len());
  }

  std::string memory() const {
    return std::string(mem_.begin(), mem_.begin() + std::max(memory_.memmax, 0));
  }

  testsupport::TempDir dir_;
  std::string source_name_;
  std::vector<uint8_t> org_, mod_, trn_, mem_, buf1_, buf2_;
  std::unique_ptr<RunState> run_;
  CompiledPair pair_{};
  Memory memory_{};
  TextBuffers text_{};
  int32_t reset_ = 1;
  int32_t verbos_ = 0;
  int32_t pfound_ = -5;
  int32_t pchang_ = -5;
  std::string out_;
};

TEST_F(DopairTest, EmptySourceEndsAtOnceWithZeroTotals) {
  start("text");
  run_->cmpair.totchg = run_->cmpair.totfal = 9;  // left over from an earlier run
  EXPECT_EQ(run_file(""), (std::vector<int32_t>{kSourceEnd}));
  EXPECT_EQ(run_->cmpair.totchg, 0);
  EXPECT_EQ(run_->cmpair.totfnd, 0);
  EXPECT_EQ(run_->cmpair.totunc, 0);
  EXPECT_EQ(run_->cmpair.totfal, 0);
  EXPECT_EQ(memory_.memmax, -1);
  EXPECT_EQ(current(), "text");
  EXPECT_EQ(out_, "");
}

TEST_F(DopairTest, PairsThatLengthenFlipTheBufferAndAllCountTotals) {
  start("aXbXc");
  // A pair that finds nothing, a locating pair and a pair that never
  // lengthens the text leave it in its buffer; any other moves it to the
  // other buffer.
  struct Step {
    std::string original, substitution, text;
    int32_t pfound, pchang, curbuf;
  } steps[] = {
      {"X", "YY", "aYYbYYc", 2, 2, 1},
      {"a", "a", "aYYbYYc", 1, 0, 1},       // found, unchanged
      {"q", "z", "aYYbYYc", 0, 0, 1},       // a failure
      {"Y", R"(\f5)", "aYYbYYc", 4, 0, 1},  // fewer than the count: a failure
      {"Y", R"(\f)", "aYYbYYc", 4, 0, 1},
      {"b", R"(\^)", "aYYBYYc", 1, 1, 1},  // case change, not in the totals
      {"YY", "Z", "aZBZc", 2, 2, 1},
      {"Z", R"(\rZXY)", "aXYBXYc", 2, 2, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.original + " / " + s.substitution);
    ASSERT_EQ(call_pair(s.original, s.substitution), kPairDone) << out_;
    EXPECT_EQ(current(), s.text);
    EXPECT_EQ(pfound_, s.pfound);
    EXPECT_EQ(pchang_, s.pchang);
    EXPECT_EQ(text_.current(), s.curbuf == 0 ? buf1_.data() : buf2_.data());
  }
  EXPECT_EQ(run_->cmpair.totchg, 6);
  EXPECT_EQ(run_->cmpair.totfnd, 16);
  EXPECT_EQ(run_->cmpair.totunc, 1);
  EXPECT_EQ(run_->cmpair.totfal, 2);
}

TEST_F(DopairTest, NestedSelectionsApplyInsideAndDeselectRestoresAround) {
  // The grown text fills the buffer to its last byte.
  const std::string text = "A[b(c)d]E+tail";
  start(text, static_cast<int32_t>(text.size()) + 4);
  open_source(R"([\?\~\&]\*]
\s
(\?\~\&)\*)
\s1
c
WXYZ
\d1
b

\?\~\&[\*
\s1
\]
<<
\d
)");
  // The text and level after each call; the sixth call selects the empty
  // stretch before "[".
  const struct {
    std::string text;
    int32_t levnum;
  } steps[] = {
      // clang-format off
      {"[b(c)d]", 1},
      {"(c)", 2},
      {"(WXYZ)", 2},
      {"[b(WXYZ)d]", 1},
      {"[(WXYZ)d]", 1},
      {"", 2},
      {"<<", 2},
      {"A<<[(WXYZ)d]E+tail", 0},
      // clang-format on
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    ASSERT_EQ(next(), kPairDone) << out_;
    EXPECT_EQ(current(), s.text);
    EXPECT_EQ(run_->cmpair.levnum, s.levnum);
  }
  EXPECT_EQ(static_cast<int32_t>(current().size()), text_.bufsiz);
  EXPECT_EQ(next(), kSourceEnd);
}

TEST_F(DopairTest, SelectingBeyondTheOccurrencesGivesAnEmptyTextAtTheEnd) {
  start("ab ab");
  open_source("ab\n\\s5\n\\]\n!\n\\d\n");
  ASSERT_EQ(next(), kPairDone);
  EXPECT_EQ(current(), "");
  EXPECT_EQ(run_->cmpair.levnum, 1);
  EXPECT_EQ(pfound_, 2);
  EXPECT_EQ(run_->cmpair.totfal, 1);
  ASSERT_EQ(next(), kPairDone);
  EXPECT_EQ(current(), "!");
  ASSERT_EQ(next(), kPairDone);
  EXPECT_EQ(current(), "ab ab!");
  EXPECT_EQ(run_->cmpair.levnum, 0);
}

TEST_F(DopairTest, WholeTextOriginalSelectsEvenAnEmptyText) {
  start("");
  ASSERT_EQ(call_pair(R"(\a\?\a)", R"(\f)"), kPairDone);
  EXPECT_EQ(pfound_, 1);
  EXPECT_EQ(run_->cmpair.found.fndbeg, 1);
  EXPECT_EQ(run_->cmpair.found.fndend, 0);
  EXPECT_EQ(run_->cmpair.totfal, 0);
  start("Some Text");
  ASSERT_EQ(call_pair(R"(\a\?\a)", R"(\v3)"), kPairDone);
  EXPECT_EQ(current(), "some text");
  EXPECT_EQ(pchang_, 1);
  EXPECT_EQ(run_->cmpair.totchg, 0);
  EXPECT_EQ(run_->cmpair.totfal, 1);  // one found, three asked for
}

TEST_F(DopairTest, MemoryIsCopiedAndUsedAsOriginalAndSubstitution) {
  start("key=value;other=");
  EXPECT_EQ(run_file("=\\?\\~\\&;\\*\n\\c1\nother\n\\m\n\\m\n!\n"),
            (std::vector<int32_t>{kPairDone, kPairDone, kPairDone, kSourceEnd}));
  EXPECT_EQ(memory(), "=value");
  EXPECT_EQ(current(), "key!;!=");
  EXPECT_EQ(run_->cmpair.totchg, 3);
}

TEST_F(DopairTest, EmptyMemoryMatchesNothingAndDeletesAsSubstitution) {
  start("abc");
  EXPECT_EQ(run_file("\\]\n\\c\n\\m\nX\nb\n\\m\n"),
            (std::vector<int32_t>{kPairDone, kPairDone, kPairDone, kSourceEnd}));
  EXPECT_EQ(memory_.memmax, 0);
  EXPECT_EQ(current(), "ac");
  EXPECT_EQ(run_->cmpair.totfnd, 2);  // the empty stretch and the "b"
  EXPECT_EQ(run_->cmpair.totfal, 1);  // the memory found nothing
}

TEST_F(DopairTest, StopCommandEndsTheReopenLoopWhenAPassChangesNothing) {
  start("aaaaaaaa");
  const std::vector<int32_t> pass = {kPairDone, kPairDone, kReopen};
  std::vector<int32_t> expected;
  for (int n = 0; n < 4; ++n) expected.insert(expected.end(), pass.begin(), pass.end());
  expected.push_back(kSourceEnd);
  EXPECT_EQ(run_file("\\x\naa\na\n\\r"), expected);
  EXPECT_EQ(current(), "a");
  EXPECT_EQ(run_->cmpair.totchg, 7);
  EXPECT_EQ(run_->cmpair.xmark, 7);
  EXPECT_EQ(run_->cmpair.totfal, 1);
}

TEST_F(DopairTest, AThousandLevelsNestAndTheNextIsRefused) {
  std::string levels;
  for (int n = 0; n < kMaxLevels; ++n) levels += "x\n\\s1\n";
  start("axb");
  std::vector<int32_t> results = run_file(levels + "\\d\n");
  EXPECT_EQ(results.size(), static_cast<size_t>(kMaxLevels) + 2);
  EXPECT_EQ(results.back(), kSourceEnd) << out_;
  EXPECT_EQ(current(), "axb");

  SetUp();
  start("axb");
  results = run_file(levels + "x\n\\s1\n");
  EXPECT_EQ(results.back(), kFatal);
  EXPECT_EQ(run_->cmpair.levnum, kMaxLevels);
  EXPECT_EQ(out_, fatal_line("Too many selection levels"));
}

TEST_F(DopairTest, OutOfStorageNamesTheLimitOfTheLevel) {
  // Selecting "5" of ten bytes in a buffer of 20 leaves it 11 bytes.
  start("0123456789", 20);
  ASSERT_EQ(call_pair("5", R"(\s)"), kPairDone);
  EXPECT_EQ(run_->cmpair.levtop[1], 11);
  ASSERT_EQ(call_pair("5", "abcdefghijk"), kPairDone) << out_;
  ASSERT_EQ(call_pair("k", "kl"), kFatal);
  EXPECT_EQ(out_, fatal_line("Out of storage.  Buffer size is 11"));

  SetUp();
  out_.clear();
  start("0123456789", 20);
  EXPECT_EQ(run_file("5\n\\s\n5\nabcdefghijk\n\\d\n"),
            (std::vector<int32_t>{kPairDone, kPairDone, kPairDone, kSourceEnd}));
  EXPECT_EQ(current(), "01234abcdefghijk6789");
}

TEST_F(DopairTest, DeselectCounts) {
  start("abc");
  EXPECT_EQ(run_file("\\d\nb\n\\s\n\\d0\n"),
            (std::vector<int32_t>{kPairDone, kPairDone, kPairDone, kSourceEnd}));
  EXPECT_EQ(current(), "abc");
  EXPECT_EQ(run_->cmpair.levnum, 0);

  SetUp();
  start("abc");
  EXPECT_EQ(run_file("b\n\\s\n\\d2\n"), (std::vector<int32_t>{kPairDone, kFatal}));
  EXPECT_EQ(out_, fatal_line("There are not so many selection levels"));
}

TEST_F(DopairTest, FatalEnds) {
  const struct {
    std::string source;
    int32_t orgsiz, trnsiz, memsiz;
    std::string message;
  } cases[] = {
      {"\\m\nx\n", 64, 64, 32, "Nothing stored to use as original"},
      {"a\n\\m\n", 64, 64, 32, "Nothing stored to use as substitution"},
      {"\\a\\?\\a\n\\c\n\\m\nx\n", 8, 64, 32, "Original too long"},
      {"\\a\\?\\a\n\\c\na\n\\m\n", 64, 8, 32, "Substitution too long"},
      {"\\a\\?\\a\n\\c\n", 64, 64, 8, "memory exceeded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    SetUp();
    out_.clear();
    start("123456789", 64, c.orgsiz, c.trnsiz, c.memsiz);
    EXPECT_EQ(run_file(c.source).back(), kFatal);
    EXPECT_EQ(out_, fatal_line(c.message));
  }
  // Eight bytes of memory hold an eight-byte occurrence.
  SetUp();
  start("12345678", 64, 64, 64, 8);
  EXPECT_EQ(run_file("\\a\\?\\a\n\\c\n").back(), kSourceEnd);
  EXPECT_EQ(memory(), "12345678");
}

TEST_F(DopairTest, BufferSizeAboveTheCountRangeIsAProgramError) {
  start("abc", 16);
  text_.bufsiz = 61728393;
  EXPECT_EQ(call_pair("a", "b"), kFatal);
  EXPECT_EQ(out_, fatal_line("Program error: buffer size exceeds 123456788/2-2 limit"));
}

TEST_F(DopairTest, ReportShowsOriginalColumnsCountsAndSubstitution) {
  verbos_ = 1;
  const struct {
    std::string original, substitution, text, report;
  } cases[] = {
      {R"(a\J\3e\-\&b\*\?\~\')", R"(x\Iy)",
       "a\n\xe5"
       "b+",
       " \\3-( )?~'\naJ\xe5  b    \n"
       "   found:         1   changed:         1   substitution: x?y\n"},
      {R"(\ \2\0\7\3\A\3\2\3 \3\ \3~\3\1)", "", "",
       "\\\\\\\\//3/3/\n 207A2\xA0 \xFE"
       "1\n"
       "   found:         0   changed:         0   substitution: \n"},
      {"b", R"(\s12)", "b",
       " \nb\n   found:         1   changed:         0   substitution:\\s        12\n"},
      {"b", R"(\f)", "bb", " \nb\n   found:         2   changed:         0   substitution:\\f\n"},
      {"b", R"(\r\3b<&lt;)", "b",
       " \nb\n   found:         1   changed:         0   substitution:\\r?<&lt;\n"},
      {"b", "12345678901234567890123", "b",
       " \nb\n   found:         1   changed:         1   substitution: 1234567890123456789012\n"},
      {"b", R"(\r12345678901234567890123)", "",
       " \nb\n   found:         0   changed:         0   substitution:\\r123456789012345678901\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.original + " / " + c.substitution);
    SetUp();
    out_.clear();
    start(c.text);
    ASSERT_EQ(call_pair(c.original, c.substitution), kPairDone) << out_;
    EXPECT_EQ(out_, c.report);
  }
}

TEST_F(DopairTest, ReportOfLongOriginalsAndMemoryPairs) {
  verbos_ = 1;
  start("xyz");
  const std::string eighty(85, 'y');
  ASSERT_EQ(call_pair(eighty, "z"), kPairDone);
  EXPECT_EQ(out_, std::string(79, ' ') + "\n" + std::string(79, 'y') + "\n" +
                      "   found:         0   changed:         0   substitution: z\n");
  out_.clear();
  // The memory as original is shown as its bytes; an empty memory as the
  // group that never matches; the memory as substitution as plain text.
  EXPECT_EQ(run_file("y\n\\c\n\\m\nQ\n\\]\n\\c\n\\m\n\\m\n"),
            (std::vector<int32_t>{kPairDone, kPairDone, kPairDone, kPairDone, kSourceEnd}));
  EXPECT_EQ(out_,
            " \ny\n   found:         1   changed:         0   substitution:\\c\n"
            " \ny\n   found:         1   changed:         1   substitution: Q\n"
            "]\n \n   found:         1   changed:         0   substitution:\\c\n"
            "~(a])\n     \n   found:         0   changed:         0   substitution: \n");
  EXPECT_EQ(current(), "xQz");
}

TEST_F(DopairTest, CommandsAndTheEndWriteNoReport) {
  verbos_ = 1;
  start("abc");
  EXPECT_EQ(run_file("b\n\\s\n\\x\n\\d\n\\x\n"),
            (std::vector<int32_t>{kPairDone, kPairDone, kPairDone, kSourceEnd}));
  EXPECT_EQ(out_, " \nb\n   found:         1   changed:         0   substitution:\\s\n");
  EXPECT_EQ(current(), "abc");
}

// Each pair applied as an observer sees it: "line original/substitution
// found changed pass level: text", the text with each changed occurrence
// in [] and each other one in {}.
class Shown final : public PairObserver {
 public:
  void occurrence(int32_t from, int32_t to, bool changed) override {
    stretches_.push_back({from, to, changed});
  }
  void applied(const PairRecord& p, const uint8_t* text, int32_t length) override {
    std::string row = std::to_string(p.line) + ' ' + special(p.original) + '/' +
                      special(p.substitution) + ' ' + std::to_string(p.found) + ' ' +
                      std::to_string(p.changed) + ' ' + std::to_string(pass_) + ' ' +
                      std::to_string(p.level) + ": ";
    int32_t at = 0;
    for (const auto& [from, to, changed] : stretches_) {
      row.append(text + at, text + from);
      row += changed ? '[' : '{';
      row.append(text + from, text + to);
      row += changed ? ']' : '}';
      at = to;
    }
    row.append(text + at, text + length);
    rows.push_back(row);
    stretches_.clear();
  }
  void rewound() override { ++pass_; }

  std::vector<std::string> rows;

 private:
  static std::string special(uint8_t c) {
    return c == 0 ? "-" : std::string(1, static_cast<char>(c));
  }
  struct Stretch {
    int32_t from, to;
    bool changed;
  };
  std::vector<Stretch> stretches_;
  int pass_ = 1;
};

// The observer sees the line of each pair's original past empty lines
// and commands, in every pass, also where the later passes take their
// pairs from the pair cache, and where each occurrence went: replaced,
// deleted, mapped, located, selected from and inside a selection.
TEST_F(DopairTest, ObserverSeesEachPairsLinePassAndOccurrences) {
  struct Case {
    const char* text;
    const char* source;
    std::vector<std::string> rows;
  } const cases[] = {
      {"xab",
       "\nab\nb\n\\x\n\nx\n\\u\n\\r\n",
       {"2 -/- 1 1 1 0: x[b]", "6 -/u 1 1 1 0: [X]b", "2 -/- 0 0 2 0: Xb", "6 -/u 0 0 2 0: Xb",
        "2 -/- 0 0 3 0: Xb"}},
      {"one two three",
       "two\n\\c\n\no\n\\s1\ne\nE\n\\d\n\\m\n\\u\n three\n\n",
       {"1 -/c 1 0 1 0: one {two} three", "4 -/s 1 0 1 0: {o}ne two three", "6 -/- 0 0 1 1: o",
        "9 m/u 1 1 1 0: one [TWO] three", "11 -/- 1 1 1 0: one TWO[]"}},
      {"abab", "a\n\\^\n\nb\n\\v\n", {"1 -/^ 2 0 1 0: ab[A]b", "4 -/v 2 0 1 0: abA{b}"}},
  };
  for (const bool cached : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.source) + (cached ? " (pair cache)" : ""));
      SetUp();
      auto cache = std::make_unique<PairCache>();
      if (cached) run_->pair_cache = cache.get();
      Shown shown;
      run_->observer = &shown;
      start(c.text);
      const std::vector<int32_t> results = run_file(c.source);
      EXPECT_EQ(results.back(), kSourceEnd);
      EXPECT_EQ(shown.rows, c.rows);
      closu(channels_, kChannel, source_name_);
    }
  }
}

}  // namespace
}  // namespace engine
