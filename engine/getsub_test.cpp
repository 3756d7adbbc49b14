// SPDX-License-Identifier: MIT
#include "engine/getsub.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/channels.h"
#include "common/program_exit.h"
#include "engine/intio.h"
#include "engine/io.h"
#include "engine/run_state.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/message_lines.h"
#include "tests/support/pair_store.h"
#include "tests/support/platform.h"
#include "tests/support/run.h"

namespace engine {
namespace {

using testsupport::fatal_line;
using testsupport::PairStore;
using namespace std::string_literals;

// Feeds getsub small substitution sources and checks the compiled pair, the line counter and the
// exact message of each refusal. In most tests load places the source in the run's internal text
// buffer, and call runs getsub on it and turns a ProgramExit into an Outcome. Repeated calls
// continue where the last one stopped, because the read position, eof and linect belong to the
// RunState. The loops over tables therefore call SetUp for each case, which makes a new run. Two
// tests read from file channels instead, to cover reopening a file and a source that cannot be
// read.
constexpr int32_t kUntouched = PairStore::kUntouched;

struct Outcome {
  int code;          // -1 when getsub returned
  std::string text;  // what it wrote
};

std::string place(const std::string& text, int line, const std::string& name = "sys_fil") {
  return fatal_line(text + " in file " + name + ", line " + std::to_string(line));
}

class GetsubTest : public ::testing::Test {
 protected:
  // Declared before run_, which is built from it, so it is destroyed after run_.
  suite::Channels channels_;  // the test run's file channels
  // A new run, also for each case of a table.
  void SetUp() override {
    // A new RunState puts linect back to 1 and eof to false; without that a second case would
    // count on from the first or read nothing at all.
    run_ = std::make_unique<RunState>(channels_);
    // A case that ended in a fatal error may have left a channel open.
    channels_.close_all();
  }
  // Runs before the members are destroyed, so no channel still has a file of dir_ open when dir_
  // goes.
  void TearDown() override { channels_.close_all(); }

  // Makes the internal buffer hold exactly these bytes as the source.
  void load(const std::string& source) {
    // A failed ASSERT leaves only load, not the test that called it; it does keep the copy below
    // from running past the buffer.
    ASSERT_LE(source.size(), static_cast<size_t>(kCiobufSize));
    Ciobuf& ciobuf = run_->ciobuf;
    std::memcpy(ciobuf.ciotxt, source.data(), source.size());
    // The length alone marks the end of the source, so a NUL byte inside it is read like any other
    // byte.
    ciobuf.ciolen = static_cast<int32_t>(source.size());
    // Reading starts at the first byte, wherever an earlier source had stopped.
    ciobuf.ciopos = 0;
  }

  // Each call captures its own output, so the text of an Outcome never includes what an earlier
  // call printed. Code -1 stands for a normal return, since the error exits in engine/fatal.cpp
  // use 1.
  Outcome call(PairStore& store, int32_t channel = 0, const std::string& name = "sys_fil") {
    testsupport::CapturedStdout capture;
    try {
      getsub(*run_, channel, name, store.pair);
    } catch (const suite::ProgramExit& e) {
      return {e.code, capture.text()};
    }
    return {-1, capture.text()};
  }

  std::unique_ptr<RunState> run_;
  testsupport::TempDir dir_;
};

// The first pair of each source, compiled.
TEST_F(GetsubTest, CompilesPairs) {
  // org and mod are read side by side: a character has its byte in org and 0 in mod, a command has
  // 0 in org and its letter in mod. \-html thus takes five positions, with "-" in mod at the first
  // and h, t, m, l in org at the others. An escape fills a single position, and \3 adds 128 to the
  // character after it: \3e is 0x65 + 0x80 = 0xe5, and \3\A is 1 + 128 = 0x81.
  struct Case {
    std::string source;
    // Positive values are the number of positions. An original special gives a negative value: -1
    // for \m, \r and \x, and the negated count for \d, so \d12 is -12. Leading zeros do not make a
    // count too large.
    int32_t orgmax;
    std::string org;  // orgstr bytes expected at the first positions
    std::string mod;  // orgmod bytes expected at the first positions
    // For a special the sign is negative, and the letter in trn decides what the number means.
    // \e&amp;& gives -7 because seven characters are stored, the e included; \c7 gives -7 because
    // its count is 7. kUntouched means that no substitution line was read, as after \r, \x and \d
    // in the original.
    int32_t trnmax;
    std::string trn;  // trnstr bytes expected at the first positions
  } cases[] = {
      {"colour\ncolor\n", 6, "colour", "\0\0\0\0\0\0"s, 5, "color"},
      {"\\-html\nHTML", 5, "\0html"s, "-\0\0\0\0"s, 4, "HTML"},
      {"\\M\\J\n\\J\n", 2, "\r\n", "\0\0"s, 1, "\n"},
      {"<\\?\\~\\&>\\*>\n\n", 7, "<\0\0\0>\0>"s, "\0?~&\0*\0"s, 0, ""},
      {"\\5\\?\\5\n#\n", 3, "\0\0\0"s, "5?5", 1, "#"},
      {"\\'\\_\\+\\5\\6\\a\\l\\u\\]\nx", 9, std::string(9, '\0'), "'_+56alu]", 1, "x"},
      // Every escape, in both lines.
      {"\\\\\\ \\A\\Z\\7\\8\\9\\0\\1\\2\\3e\\3\\A\\3\\\\\\3\\ \n"
       "\\\\\\ \\A\\Z\\7\\8\\9\\0\\1\\2\\3e\\3\\A\\3\\\\\\3\\ \n",
       14, "\x5c\0\x01\x1a\x1b\x1c\x1d\x1e\x1f\x7f\xe5\x81\xdc\x80"s, std::string(14, '\0'), 14,
       "\x5c\0\x01\x1a\x1b\x1c\x1d\x1e\x1f\x7f\xe5\x81\xdc\x80"s},
      // The group synonyms are stored as the ampersand and asterisk.
      {"a\\(b\\)\n\n", 4, "a\0b\0"s, "\0&\0*"s, 0, ""},
      {"\\?\\(x\\)\\?\\~\\&y\\*\n.\n", 9, "\0\0x\0\0\0\0y\0"s, "?&\0*?~&\0*"s, 1, "."},
      // A backslash before a NUL byte is the NUL character.
      {"a\\\0b\n\n"s, 3, "a\0b"s, "\0\0\0"s, 0, ""},
      // Other bytes as they are: blanks, tabs, 8-bit bytes; CR LF ends a line.
      {" \t\xe9\r\n\xff \r\n", 3, " \t\xe9", "\0\0\0"s, 2, "\xff "},
      // Empty lines before the original are skipped; a blank line is not empty.
      {"\n\r\n\n  \n\n", 2, "  ", "\0\0"s, 0, ""},
      // An original on the last line without a line end: empty substitution.
      {"abc", 3, "abc", "\0\0\0"s, 0, ""},
      {"\\m\nfoo\n", -1, "", "m", 3, "foo"},
      {"\\r\nfoo\n", -1, "", "r", kUntouched, ""},
      {"\\x\nfoo\n", -1, "", "x", kUntouched, ""},
      {"\\d\nfoo\n", kNoCount, "", "d", kUntouched, ""},
      {"\\d0\n", kNoCount, "", "d", kUntouched, ""},
      {"\\d12\n", -12,
       "\0"s
       "12",
       "d\0\0"s, kUntouched, ""},
      {"\\d000000000000000123456788", -123456788, "", "d", kUntouched, ""},
      // Substitution specials.
      {"x\n\\c\n", 1, "x", "\0"s, kNoCount, "c"},
      {"x\n\\c7\n", 1, "x", "\0"s, -7, "c7"},
      {"x\n\\s0\n", 1, "x", "\0"s, kNoCount, "s"},
      {"x\n\\f123456788", 1, "x", "\0"s, -123456788, "f"},
      {"x\n\\v0012\n", 1, "x", "\0"s, -12, "v"},
      {"x\n\\^3\n", 1, "x", "\0"s, -3, "^3"},
      {"x\n\\r<&lt;\n", 1, "x", "\0"s, -6, "r<&lt;"},
      {"x\n\\e&amp;&\n", 1, "x", "\0"s, -7, "e&amp;&"},
      {"x\n\\eXX\n", 1, "x", "\0"s, -3, "eXX"},
      {"x\n\\r\\3a\\J\n", 1, "x", "\0"s, -3, "r\xe1\n"},
      {"x\n\\u\n", 1, "x", "\0"s, -1, "u"},
      {"x\n\\l\n", 1, "x", "\0"s, -1, "l"},
      {"x\n\\m\n", 1, "x", "\0"s, -1, "m"},
      {"x\n\\x\n", 1, "x", "\0"s, -1, "x"},
      // A special letter later in the line is no special when escaped
      // characters come first; letters that are no commands are text.
      {"x\nc1\n", 1, "x", "\0"s, 2, "c1"},
  };
  for (const Case& c : cases) {
    // Shows the source with its control characters escaped, so the failing case can be told from
    // the others.
    SCOPED_TRACE(testing::PrintToString(c.source));
    SetUp();
    load(c.source);
    // A new store for each case, so that no byte of an earlier pair can satisfy a comparison.
    PairStore store;
    Outcome o = call(store);
    ASSERT_EQ(o.code, -1) << o.text;
    EXPECT_EQ(o.text, "");
    EXPECT_EQ(store.pair.orgmax, c.orgmax);
    // Compares only as many bytes as the case lists, so an empty org, mod or trn checks nothing;
    // the lengths are covered by orgmax and trnmax.
    EXPECT_EQ(store.org_text(c.org.size()), c.org);
    EXPECT_EQ(store.mod_text(c.mod.size()), c.mod);
    EXPECT_EQ(store.pair.trnmax, c.trnmax);
    EXPECT_EQ(store.trn_text(c.trn.size()), c.trn);
  }
}

// Each malformed source and the exact line it ends the program with.
TEST_F(GetsubTest, RejectsMalformedPairs) {
  // The cases also fix which error wins. A line is read to its end before its commands are
  // examined, so in a\4\3 the waiting \3 is reported and not the unknown \4. Behind \d all
  // characters are tested for digits before the value is computed, so twenty nines and an x give
  // "Invalid number"; behind \^ both happen in one pass, so twenty nines and an a give "too large
  // count".
  struct Case {
    std::string source;
    // Errors found while reading or examining commands name the file and line; the checks of
    // specials and their counts give the message alone. An examination error names the line of the
    // original although the reader has already counted past it, and skipped empty lines are
    // included in the number.
    std::string line;
  } cases[] = {
      // Errors while a line is read name that line.
      {"a\rb\n", place("Carriage return", 1)},
      {"\n\nab\r", place("Carriage return", 3)},
      {"x\ny\rz\n", place("Carriage return", 2)},
      {"x\ny\r", place("Carriage return", 2)},
      {"ab\\\n", place("Incomplete \\ command at new line", 1)},
      {"ab\\\r\n", place("Incomplete \\ command at new line", 1)},
      {"\\\r", place("Carriage return", 1)},
      {"\n\nab\\", place("Incomplete \\ command at eof", 3)},
      {"x\nab\\\n", place("Incomplete \\ command", 2)},
      {"x\nab\\\r\n", place("Incomplete \\ command", 2)},
      {"x\nab\\", place("Incomplete \\ command", 2)},
      {"a\\3\n", place("Incomplete \"\\3\" command", 1)},
      {"a\\3", place("Incomplete \"\\3\" command", 1)},
      {"a\\3\\?\n", place("Incomplete \"\\3\" command", 1)},
      {"a\\3\\3b\n", place("Incomplete \"\\3\" command", 1)},
      {"x\n\\3\\3b\n", place("Incomplete \"\\3\" command", 2)},
      {"x\ny\\3\n", place("Incomplete \"\\3\" command", 2)},
      {"x\ny\\3", place("Incomplete \"\\3\" command", 2)},
      {"a\\3\xc8\n", place("Illegal 8 bit character", 1)},
      {"x\n\\3\xff", place("Illegal 8 bit character", 2)},
      // Read errors come before the examination of the original.
      {"a\\4\\3\n", place("Incomplete \"\\3\" command", 1)},
      {"\\&\\&\rx", place("Carriage return", 1)},
      // Examination errors name the line of the original.
      {"\\&a\\&\\*\n", place("Illegal \"\\&\" in group", 1)},
      {"\n\n\\(a\\(\\)\nsub\n", place("Illegal \"\\&\" in group", 3)},
      {"\\&\\?a\\*\n", place("Illegal \"\\?\" in group", 1)},
      {"\\(\\~a\\)\n", place("Illegal \"\\~\" in group", 1)},
      {"a\\*\n", place("No group for \"\\*\" to terminate", 1)},
      {"\na\\)", place("No group for \"\\*\" to terminate", 2)},
      {"\\&a\\*\\*\\m\n", place("No group for \"\\*\" to terminate", 1)},
      {"a\\?\n", place("Incomplete command \"\\?\"", 1)},
      {"\\?\\?a\n", place("Incomplete command \"\\?\"", 1)},
      {"\\?\\-a\n", place("Incomplete command \"\\?\"", 1)},
      {"\\?\\)a\n", place("Incomplete command \"\\?\"", 1)},
      {"a\\~\n", place("Incomplete command \"\\~\"", 1)},
      {"\\~\\~a\n", place("Incomplete command \"\\~\"", 1)},
      {"\\~\\?a\n", place("Incomplete command \"\\~\"", 1)},
      {"a\\4\n", place("Illegal command \"\\4\"", 1)},
      {"\n\n\n\\b", place("Illegal command \"\\b\"", 4)},
      {"a\\c\n", place("Illegal command \"\\c\"", 1)},
      {"\\&ab\n", place("Unterminated \"\\&\" group", 1)},
      {"\n\\(ab", place("Unterminated \"\\&\" group", 2)},
      // Original specials.
      {"\\mx\n", fatal_line("Illegal original special: m")},
      {"\\m\\*\n", fatal_line("Illegal original special: m")},
      {"x\\r\n", fatal_line("Illegal original special: r")},
      {"\\x\\x\n", fatal_line("Illegal original special: x")},
      {"a\\d3\n", fatal_line("Illegal original special: d")},
      {"\\d1a\n", fatal_line("Invalid number behind original special d")},
      {"\\d\\A\n", fatal_line("Invalid number behind original special d")},
      {"\\d99999999999999999999x\n", fatal_line("Invalid number behind original special d")},
      {"\\d123456789\n", fatal_line("Original special d has a too large count")},
      {"\\d99999999999999999999\n", fatal_line("Original special d has a too large count")},
      // Commands in a substitution.
      {"x\na\\-\n", place("Misplaced command \"\\-\"", 2)},
      {"\nx\n\\=\n", place("Misplaced command \"\\=\"", 3)},
      {"x\n\\&", place("Misplaced command \"\\&\"", 2)},
      {"x\n\\*", place("Misplaced command \"\\*\"", 2)},
      {"x\n\\?", place("Misplaced command \"\\?\"", 2)},
      {"x\n\\~", place("Misplaced command \"\\~\"", 2)},
      {"x\n\\'", place("Misplaced command \"\\'\"", 2)},
      {"x\n\\_", place("Misplaced command \"\\_\"", 2)},
      {"x\n\\+", place("Misplaced command \"\\+\"", 2)},
      {"x\n\\5", place("Misplaced command \"\\5\"", 2)},
      {"x\n\\6", place("Misplaced command \"\\6\"", 2)},
      {"x\n\\a", place("Misplaced command \"\\a\"", 2)},
      {"x\n\\]", place("Misplaced command \"\\]\"", 2)},
      {"x\n\\3\\-", place("Misplaced command \"\\-\"", 2)},
      {"x\n\\(", place("Invalid command \"\\(\"", 2)},
      {"x\n\\)", place("Invalid command \"\\)\"", 2)},
      {"x\n\\4", place("Invalid command \"\\4\"", 2)},
      {"x\n\\b", place("Invalid command \"\\b\"", 2)},
      // Substitution specials, tested after the whole line was read.
      {"x\na\\c\n", fatal_line("Misplaced substitution special: c")},
      {"x\n\\rab\\s\n", fatal_line("Misplaced substitution special: s")},
      {"x\n\\r\\l\n", fatal_line("Misplaced substitution special: l")},
      {"x\n\\3\\^\n", fatal_line("Misplaced substitution special: ^")},
      {"x\n\\ea\n", fatal_line("Substitution special e must be followed by at least 2 characters")},
      {"x\n\\e", fatal_line("Substitution special e must be followed by at least 2 characters")},
      {"x\n\\r\n", fatal_line("Substitution special r must be followed by at least one character")},
      {"x\n\\ux\n", fatal_line("Substitution special u must be alone")},
      {"x\n\\l \n", fatal_line("Substitution special l must be alone")},
      {"x\n\\m\\J\n", fatal_line("Substitution special m must be alone")},
      {"x\n\\xx", fatal_line("Substitution special x must be alone")},
      {"x\n\\c1a\n", fatal_line("Invalid number behind substitution special c")},
      {"x\n\\f\\A\n", fatal_line("Invalid number behind substitution special f")},
      {"x\n\\s123456789\n", fatal_line("Substitution special s has a too large count")},
      {"x\n\\v99999999999999999999\n", fatal_line("Substitution special v has a too large count")},
      {"x\n\\^99999999999999999999a\n", fatal_line("Substitution special ^ has a too large count")},
      {"x\n\\ea\\b\n", place("Invalid command \"\\b\"", 2)},
      {"x\n\\ux\\3\n", place("Incomplete \"\\3\" command", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    SetUp();
    load(c.source);
    PairStore store;
    Outcome o = call(store);
    // EXPECT rather than ASSERT, so one wrong message does not hide the results of the cases after
    // it.
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.text, c.line);
  }
}

// The room is tested before a byte is decoded, so with four positions used even a lone backslash
// is refused. The exception is the character after \3: its position is already reserved, and
// ab\3c\3\J fits into exactly 4. The letter of a special takes a position too, which is why \r1234
// needs 5 and fails with a capacity of 4.
TEST_F(GetsubTest, CapacitiesAreCheckedAtThePositionBeyondThem) {
  struct Case {
    std::string source;
    int32_t orgsiz;
    // The \d12 case passes with a capacity of 1 because its substitution line is never read.
    int32_t trnsiz;
    std::string line;  // "" when the pair fits
  } cases[] = {
      {"abcd\nwxyz\n", 4, 4, ""},
      {"ab\\3c\\3\\J\nw\\3\\\\yz", 4, 4, ""},
      {"\\d12\n", 3, 1, ""},
      {"abcde\n", 4, 4, place("String to translate too long", 1)},
      {"\nabcd\\", 4, 4, place("String to translate too long", 2)},
      {"abcd\\3e\n", 4, 4, place("String to translate too long", 1)},
      {"abcd\nwxyz\\", 4, 4, place("Substitution string too long", 2)},
      {"abcd\n\\r1234\n", 4, 4, place("Substitution string too long", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    SetUp();
    load(c.source);
    // The capacities are those of the case, so the limit is reached with very short lines.
    PairStore store(c.orgsiz, c.trnsiz);
    Outcome o = call(store);
    EXPECT_EQ(o.code, c.line.empty() ? -1 : 1);
    EXPECT_EQ(o.text, c.line);
  }
}

TEST_F(GetsubTest, CountsLinesAcrossCallsAndStaysAtTheEnd) {
  load("\n\n\nabc\nxyz\n\n\\&\\&\n");
  PairStore store;
  ASSERT_EQ(call(store).code, -1);
  EXPECT_EQ(store.pair.orgmax, 3);
  EXPECT_EQ(store.trn_text(3), "xyz");
  // linect is the next line to be read, so it is one above the line of the substitution.
  EXPECT_EQ(run_->getsub_state.linect, 6);
  EXPECT_FALSE(run_->getsub_state.eof);
  // The error in the next original names its own line, 7.
  EXPECT_EQ(call(store).text, place("Illegal \"\\&\" in group", 7));

  // A new run, but the same store: orgmax still comes from the earlier pair and has to be reset by
  // getsub.
  SetUp();
  load("abc\nxyz\n\n");
  ASSERT_EQ(call(store).code, -1);
  EXPECT_EQ(run_->getsub_state.linect, 3);
  ASSERT_EQ(call(store).code, -1);  // only an empty line is left
  // orgmax 0 tells the caller that there was no further pair; it is not an error.
  EXPECT_EQ(store.pair.orgmax, 0);
  EXPECT_TRUE(run_->getsub_state.eof);
  EXPECT_EQ(run_->getsub_state.linect, 5);
  // At the end nothing is read and the name is not looked at.
  store.pair.orgmax = 55;
  // A name of 300 characters would be fatal in a call that reads; here eof returns first. orgmax
  // was set to 55 to show that it is cleared even then.
  Outcome o = call(store, 0, std::string(300, 'n'));
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(store.pair.orgmax, 0);
  EXPECT_EQ(run_->getsub_state.linect, 5);
}

TEST_F(GetsubTest, EmptySourcesHoldNoPairs) {
  // No bytes at all, one empty line, and empty lines with and without a carriage return; a CR
  // directly before the line end belongs to it and does not become a character.
  for (const std::string source : {"", "\n", "\r\n\n\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(source));
    SetUp();
    load(source);
    PairStore store;
    Outcome o = call(store);
    EXPECT_EQ(o.code, -1);
    EXPECT_EQ(store.pair.orgmax, 0);
    // getsub returns before the substitution line when it finds no original, so trnmax keeps the
    // value the store began with.
    EXPECT_EQ(store.pair.trnmax, kUntouched);
    EXPECT_TRUE(run_->getsub_state.eof);
  }
}

TEST_F(GetsubTest, AnOriginalWithoutLineEndEndsTheSource) {
  load("abc\ndef\nghi");
  PairStore store;
  ASSERT_EQ(call(store).code, -1);
  ASSERT_EQ(call(store).code, -1);
  EXPECT_EQ(store.pair.orgmax, 3);
  EXPECT_EQ(store.org_text(3), "ghi");
  // The missing substitution line counts as an empty one, so this pair deletes what it finds.
  EXPECT_EQ(store.pair.trnmax, 0);
  // eof is already set while the last pair is handed over. A caller has to look at orgmax to see
  // whether it got a pair; stopping at eof would lose this one.
  EXPECT_TRUE(run_->getsub_state.eof);
  // Only this further call reports that nothing is left.
  ASSERT_EQ(call(store).code, -1);
  EXPECT_EQ(store.pair.orgmax, 0);
}

TEST_F(GetsubTest, TheNameMayHave184Characters) {
  const std::string longest(184, 'n');
  load("a\\4\n");
  PairStore store;
  // The longest name appears in full in the message.
  EXPECT_EQ(call(store, 0, longest).text, place("Illegal command \"\\4\"", 1, longest));
  SetUp();
  load("a\\4\n");
  // With 185 characters the name is refused before the source is read, so the faulty \4 is not
  // reported.
  EXPECT_EQ(call(store, 0, longest + "n").text, fatal_line("Substitutions file name is too long"));
}

// The caller reopens the file after "\r"; the next call reads its first
// line again, also when the "\r" line had no line end. Line numbers go on.
TEST_F(GetsubTest, RewindReadsTheFileAgainFromItsFirstLine) {
  // Without a line end the \r line also reaches the end of the source, which sets eof; with one it
  // does not. Both must behave alike.
  for (const std::string tail : {"\\r", "\\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(tail));
    SetUp();
    const std::string name = dir_.file("subs.txt");
    testsupport::write_file(name, "a\nb\n" + tail);
    openru(channels_, name, 1);
    PairStore store;
    ASSERT_EQ(call(store, 1, name).code, -1);
    EXPECT_EQ(store.org_text(1), "a");
    ASSERT_EQ(call(store, 1, name).code, -1);
    EXPECT_EQ(store.pair.orgmax, -1);
    EXPECT_EQ(store.mod_text(1), "r");
    // getsub clears eof after \r, otherwise the next call would return at once and the reopened
    // file would not be read.
    EXPECT_FALSE(run_->getsub_state.eof);
    EXPECT_EQ(run_->getsub_state.linect, 4);
    // getsub does not rewind anything itself; closing and reopening the channel is what takes it
    // back to the first line.
    closu(channels_, 1, name);
    // The changed contents prove that the file is read anew and that nothing is kept from the
    // first pass.
    testsupport::write_file(name, "a\nb\n\\&\n" + tail);  // now with a faulty pair
    openru(channels_, name, 1);
    ASSERT_EQ(call(store, 1, name).code, -1);
    EXPECT_EQ(store.org_text(1), "a");
    EXPECT_EQ(store.trn_text(1), "b");
    EXPECT_EQ(run_->getsub_state.linect, 6);
    // The faulty \& is the third line of the file and the sixth line read, and the message gives
    // 6.
    EXPECT_EQ(call(store, 1, name).text, place("Unterminated \"\\&\" group", 6, name));
  }
}

TEST_F(GetsubTest, AStopAtTheLastLineEndsTheSource) {
  load("\\x");
  PairStore store;
  ASSERT_EQ(call(store).code, -1);
  EXPECT_EQ(store.pair.orgmax, -1);
  EXPECT_EQ(store.mod_text(1), "x");
  // Unlike \r, \x leaves eof set, so the next call ends with orgmax 0 without reading.
  EXPECT_TRUE(run_->getsub_state.eof);
  ASSERT_EQ(call(store).code, -1);
  EXPECT_EQ(store.pair.orgmax, 0);
}

TEST_F(GetsubTest, AnUnreadableSourceNamesTheFile) {
  // A folder opens but cannot be read; on Windows it does not open.
  if (testsupport::kWindows) {
    testsupport::CapturedStdout capture;
    // Here openru itself ends the program, so getsub is not reached.
    EXPECT_THROW(openru(channels_, dir_.path(), 2), suite::ProgramExit);
    EXPECT_EQ(capture.text(), fatal_line("Unable to open file " + dir_.path()));
    return;
  }
  // Opening succeeds here; the error comes with the first byte getsub asks for, which getchr
  // reports as status 2.
  openru(channels_, dir_.path(), 2);
  PairStore store;
  Outcome o = call(store, 2, dir_.path());
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.text, fatal_line("Disk error reading file " + dir_.path()));
}

TEST_F(GetsubTest, ReadsPairsLoadedWithSetbuf) {
  const std::string org = "<img src=\"a.gif\"\\?\\~\\&>\\*>";
  const std::string trn = "\\r<&lt;";
  // Neither string has a line end, yet getsub has to find two separate lines in the buffer: the
  // original first, then the substitution.
  setbuf(run_->ciobuf, reinterpret_cast<const uint8_t*>(org.data()),
         static_cast<int32_t>(org.size()), reinterpret_cast<const uint8_t*>(trn.data()),
         static_cast<int32_t>(trn.size()));
  PairStore store;
  ASSERT_EQ(call(store).code, -1);
  // 16 plain characters up to the second quote, then \?, \~, \&, ">", \* and ">" with one position
  // each: 16 + 6 = 22.
  EXPECT_EQ(store.pair.orgmax, 22);
  EXPECT_EQ(store.org_text(16), "<img src=\"a.gif\"");
  // Skips the 16 plain characters and compares the commands; the two zeros stand for the ">"
  // characters.
  EXPECT_EQ(store.mod_text(22).substr(16), "?~&\0*\0"s);
  // The r and the five characters of "<&lt;" make six, negated because the line is a special.
  EXPECT_EQ(store.pair.trnmax, -6);
  // The buffer held one pair only, so this call finds the end.
  ASSERT_EQ(call(store).code, -1);
  EXPECT_EQ(store.pair.orgmax, 0);
}

}  // namespace
}  // namespace engine
