// SPDX-License-Identifier: MIT
// End-to-end tests of runhead and runheadw: keys are piped to each build in
// a fresh folder, and the screen bytes, the exit code and kvxtitle.rht
// afterwards are compared byte for byte. runhead draws and edits the
// prompt itself; runheadw writes the prompt with the default in brackets
// and leaves the echo to the terminal, so nothing follows it on a pipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/key_screen.h"
#include "tests/support/key_sequences.h"
#include "tests/support/message_lines.h"
#include "tests/support/run.h"
#include "tests/support/runhead_screens.h"

namespace {

using testsupport::bell_line;
using testsupport::bs;
using testsupport::file_exists;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::write_file;

using namespace testsupport::runhead_screens;

struct Case {
  const char* what;
  std::optional<std::string> file;  // kvxtitle.rht before the run, if any
  std::string keys;
  std::function<std::string(const Build&)> screen;
  std::optional<std::string> stored;  // kvxtitle.rht after the run, if any
  int code;
};

using testsupport::entries;

void run_cases(const std::vector<Case>& cases, const std::vector<Build>& builds) {
  for (const Build& b : builds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(b.name) + ": " + c.what);
      TempDir dir;
      if (c.file) write_file(dir.file("kvxtitle.rht"), *c.file);
      const RunResult r = run_in(dir, b, c.keys);
      EXPECT_EQ(r.out, c.screen(b));
      EXPECT_EQ(r.exit_code, c.code);
      EXPECT_EQ(r.err, "");
      if (c.stored) {
        EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), *c.stored);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kvxtitle.rht"});
      } else {
        EXPECT_FALSE(file_exists(dir.file("kvxtitle.rht")));
      }
    }
  }
}

const std::vector<Build> kBoth(std::begin(kBuilds), std::end(kBuilds));

TEST(Runhead, StoredTitleAsDefault) {
  run_cases(
      {
          {"no file: Enter refused, a title creates the file", std::nullopt, "\nMy Title\n",
           [](const Build& b) {
             return kWithoutTitle + question(b, "") + enter(b) + kBlank + question(b, "") +
                    typed(b, 0, "My Title");
           },
           "My Title\n", 0},
          {"Enter keeps the decoded default", kAmpFile, "\n",
           [](const Build& b) { return kWithTitle + question(b, "A & B") + enter(b); }, kAmpFile,
           0},
          {"the same title typed again", kAmpFile, "A & B\n",
           [](const Build& b) { return kWithTitle + question(b, "A & B") + typed(b, 5, "A & B"); },
           kAmpFile, 0},
          {"a new title replaces the whole file", kAmpFile, "C\n",
           [](const Build& b) { return kWithTitle + question(b, "A & B") + typed(b, 5, "C"); },
           "C\n", 0},
          {"all five entities decoded, others kept", "&lt;&gt;&quot;&#92;&amp;&nbsp;x\n", "\n",
           [](const Build& b) { return kWithTitle + question(b, "<>\"\\&&nbsp;x") + enter(b); },
           "&lt;&gt;&quot;&#92;&amp;&nbsp;x\n", 0},
          {"a line without line end is read", "Plain", "\n",
           [](const Build& b) { return kWithTitle + question(b, "Plain") + enter(b); }, "Plain", 0},
          {"a default with leading blanks is kept by Enter", "  Indented\n", "\n",
           [](const Build& b) { return kWithTitle + question(b, "  Indented") + enter(b); },
           "  Indented\n", 0},
          {"blanks around the reply are dropped", std::nullopt, "  spaced out  \n",
           [](const Build& b) {
             return kWithoutTitle + question(b, "") + typed(b, 0, "  spaced out  ");
           },
           "spaced out\n", 0},
      },
      kBoth);
}

TEST(Runhead, RepliesAreEncoded) {
  struct Encoding {
    const char* reply;
    const char* stored;
  };
  const Encoding encodings[] = {
      {"Tom & Jerry", "Tom &amp; Jerry\n"},
      {"x&nbsp;y", "x&nbsp;y\n"},
      {"a & b;", "a &amp; b;\n"},
      {"1 < 2 > 0 \"q\" C:\\", "1 &lt; 2 &gt; 0 &quot;q&quot; C:&#92;\n"},
      {"&x<y;", "&x&lt;y;\n"},
      {"??", "??\n"},
      {"none", "none\n"},
  };
  std::vector<Case> cases;
  for (const Encoding& e : encodings) {
    const std::string reply = e.reply;
    cases.push_back(
        {e.reply, std::nullopt, reply + "\n",
         [reply](const Build& b) { return kWithoutTitle + question(b, "") + typed(b, 0, reply); },
         e.stored, 0});
  }
  run_cases(cases, kBoth);
}

TEST(Runhead, Help) {
  run_cases(
      {
          {"with a title", "Old\n", "?\n\n",
           [](const Build& b) {
             return kWithTitle + question(b, "Old") + typed(b, 3, "?") + help(true) +
                    question(b, "Old") + enter(b);
           },
           "Old\n", 0},
          {"without a title", std::nullopt, "?\nNew\n",
           [](const Build& b) {
             return kWithoutTitle + question(b, "") + typed(b, 0, "?") + help(false) +
                    question(b, "") + typed(b, 0, "New");
           },
           "New\n", 0},
      },
      kBoth);
}

TEST(Runhead, LongTitles) {
  const std::string x72(72, 'x');
  const std::string cut = std::string(69, 'x') + "...";
  // runhead shows 72 columns and cuts a longer title to 69 and "...";
  // accepting the cut default keeps the file.
  run_cases(
      {
          {"72 columns fit", x72 + "\n", "\n",
           [x72](const Build& b) { return kWithTitle + question(b, x72) + enter(b); }, x72 + "\n",
           0},
          {"73 are cut", x72 + "y\n", "\n",
           [cut](const Build& b) { return kWithTitle + question(b, cut) + enter(b); }, x72 + "y\n",
           0},
          {"entities count once", "&amp;" + std::string(80, 'z') + "\n", "\n",
           [](const Build& b) {
             return kWithTitle + question(b, std::string("&").append(68, 'z') + "...") + enter(b);
           },
           "&amp;" + std::string(80, 'z') + "\n", 0},
      },
      {kRunhead});
  // runheadw brackets the default, which may reach column 75.
  const std::string x68(68, 'x');
  run_cases(
      {
          {"68 columns fit", x68 + "\n", "\n",
           [x68](const Build& b) { return kWithTitle + question(b, x68); }, x68 + "\n", 0},
          {"69 are too long", x68 + "y\n", "\n",
           [](const Build&) { return kWithTitle + bell_line("*** prompt too long"); }, x68 + "y\n",
           1},
      },
      {kRunheadw});
}

TEST(Runhead, StoredFileWarnings) {
  const std::string too_long = bell_line("** Warning: title too long in kvxtitle.rht");
  const std::string shown = std::string("t").append(68, ' ') + "...";
  // A "u" in column 974 of the line, and in column 973.
  const std::string line974 = std::string("t").append(972, ' ') + "u\n";
  const std::string line973 = std::string("t").append(971, ' ') + "u\n";
  run_cases(
      {
          {"empty file", "", "T\n",
           [](const Build& b) {
             return kMissing + kWithoutTitle + question(b, "") + typed(b, 0, "T");
           },
           "T\n", 0},
          {"blank first line", "   \nsecond\n", "T\n",
           [](const Build& b) {
             return kMissing + kWithoutTitle + question(b, "") + typed(b, 0, "T");
           },
           "T\n", 0},
          {"a title reaching column 974", line974, "\n",
           [=](const Build& b) { return too_long + kWithTitle + question(b, shown) + enter(b); },
           line974, 0},
          {"a line past column 1024", std::string(1100, 'v') + "\n", "\n",
           [=](const Build& b) {
             return too_long + kWithTitle + question(b, std::string(69, 'v') + "...") + enter(b);
           },
           std::string(1100, 'v') + "\n", 0},
          {"column 973 is still quiet", line973, "\n",
           [=](const Build& b) { return kWithTitle + question(b, shown) + enter(b); }, line973, 0},
      },
      {kRunhead});
}

TEST(Runhead, EndsOfTheQuestion) {
  run_cases(
      {
          {"end of input", "Old\n", "",
           [](const Build& b) {
             return kWithTitle + question(b, "Old") +
                    (b.line_mode ? bell_line("*** INCON: lost keyboard!")
                                 : bell_line("*** error reading keyboard"));
           },
           "Old\n", 1},
          {"end of input after a blank reply", std::nullopt, "\n",
           [](const Build& b) {
             return kWithoutTitle + question(b, "") + enter(b) + kBlank + question(b, "") +
                    (b.line_mode ? bell_line("*** INCON: lost keyboard!")
                                 : bell_line("*** error reading keyboard"));
           },
           std::nullopt, 1},
          {"Ctrl-C", "Old\n", "ab\x03\n",
           [](const Build& b) {
             return kWithTitle + question(b, "Old") +
                    (b.line_mode ? "" : std::string(3, ' ') + bs(3) + "a" + "b");
           },
           "Old\n", 1},
      },
      kBoth);
  run_cases({{"ESC ESC", "Old\n", "\x1b\x1b",
              [](const Build& b) { return kWithTitle + question(b, "Old"); }, "Old\n", 1}},
            {kRunhead});
  run_cases({{"a backspace passed on is refused", "Old\n", "ab\bc\nNew\n",
              [](const Build& b) {
                return kWithTitle + question(b, "Old") +
                       bell_line("** Try deleting characters with Backspace, Delete, or Ctrl-H") +
                       question(b, "Old");
              },
              "New\n", 0}},
            {kRunheadw});
}

TEST(Runhead, ReadErrors) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    // A closed standard input is opened on /dev/null: the keyboard is lost.
    options.close_stdin = true;
    RunResult r = run_program(b.bin, {}, options);
    EXPECT_EQ(r.out, kWithoutTitle + question(b, "") +
                         (b.line_mode ? bell_line("*** INCON: lost keyboard!")
                                      : bell_line("*** error reading keyboard")));
    EXPECT_EQ(r.exit_code, 1);

    // A folder under the file's name is no title file.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("kvxtitle.rht")));
    r = run_in(dir, b, "New\n");
    EXPECT_EQ(r.out, bell_line("*** kvxtitle.rht is not a regular file!"));
    EXPECT_EQ(r.exit_code, 1);
  }
}

RunResult run_in_locale(const TempDir& dir, const Build& b, const std::string& keys,
                        const std::string& locale) {
  RunOptions options;
  options.cwd = dir.path();
  options.input = keys;
  options.locale = locale;
  return run_program(b.bin, {}, options);
}

// An edit stores what the user changed and keeps the rest of the stored
// title as it was: a byte shown as "?" or a Tab shown as a blank comes
// back as it was, an entity as it was written, and the "..." of a
// shortened title puts the hidden tail back while the reply ends in it.
struct RoundTrip {
  const char* what;
  std::string file;
  std::string keys;
  std::string stored;
};

void run_round_trips(const std::vector<RoundTrip>& cases, const std::string& locale = "C") {
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("kvxtitle.rht"), c.file);
    const RunResult r = run_in_locale(dir, kRunhead, c.keys, locale);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), c.stored);
  }
}

const std::string kEnd = "\x05", kHome = "\x01", kRight = "\x06", kBackspace = "\x7f";
const std::string kDeleteKey = "\x1b[3~";

TEST(Runhead, EditsKeepWhatTheyDoNotTouch) {
  run_round_trips({
      {"a Tab, shown as a blank", "A\tB\n", kEnd + "!\n", "A\tB!\n"},
      {"a Tab deleted", "A\tB\n", kHome + kRight + kDeleteKey + "\n", "AB\n"},
      {"a control byte shown as ?",
       "A\x01"
       "B\x1b[m\n",
       kEnd + "!\n",
       "A\x01"
       "B\x1b[m!\n"},
      {"a control byte deleted",
       "A\x01"
       "B\n",
       kHome + kRight + kDeleteKey + "!\n", "A!B\n"},
      {"a control byte retyped",
       "A\x01"
       "B\n",
       kHome + kRight + kDeleteKey + "?" + kEnd + "!\n", "A?B!\n"},
      {"a ? typed next to one kept", "\x01x\n", kEnd + "?\n", "\x01x?\n"},
      {"an entity kept as written", "&amp;nbsp; &#92;\n", kEnd + "!\n", "&amp;nbsp; &#92;!\n"},
      {"a typed reference", "x\n", kEnd + "&nbsp;<\n", "x&nbsp;&lt;\n"},
      {"a typed & before kept text", "nbsp;\n", kHome + "&\n", "&nbsp;\n"},
  });
}

// A kept "&" keeps its byte only while it begins what it began in the
// file: typing inside its reference, or after it where a browser would
// read on, encodes the joined text as a typed reply is encoded, so that a
// browser shows what the screen showed.
TEST(Runhead, EditsThatJoinAReferenceAreEncodedAsTyped) {
  const std::string kLeft = "\x02";
  run_round_trips({
      {"typed inside a kept reference", "&nbsp;\n", kEnd + kLeft + " 0>b\n", "&amp;nbsp 0&gt;b;\n"},
      {"a kept & and typed letters", "A & B\n",
       kHome + kRight + kRight + kRight + kDeleteKey + "lt\n", "A &amp;ltB\n"},
      {"a kept & and a typed reference", "A & B\n",
       kHome + kRight + kRight + kRight + kDeleteKey + "lt;\n", "A &lt;B\n"},
      {"a letter typed after a reference without ;", "&amp x\n",
       kHome + std::string(4, '\x06') + kDeleteKey + "\n", "&amp;ampx\n"},
      {"a digit typed after a numeric reference", "&#6 x\n",
       kHome + std::string(3, '\x06') + kDeleteKey + "0\n", "&amp;#60x\n"},
      {"references left whole stay", "&amp x &nbsp;\n", kEnd + "!\n", "&amp x &nbsp;!\n"},
  });
}

// Every key a terminal sends as an escape sequence, pressed on the title
// "abc" with the cursor on the "c", then "!" and Enter: Home, End and
// Delete edit, the arrows move, every other sequence is one bad key that
// inserts nothing. A lone ESC takes the "!" with it.
TEST(Runhead, EscapeSequencesAreOneKeyEach) {
  std::vector<testsupport::EscapeKeyCase> cases = testsupport::escape_key_cases();
  cases.push_back({"a lone ESC", "\x1b", "abc", true, true});
  for (const testsupport::EscapeKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("kvxtitle.rht"), "abc\n");
    const RunResult r = run_in(dir, kRunhead, "\x05\x02" + c.bytes + "!\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\a'), c.bad_in_line ? 1 : 0);
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), c.edited + "\n");
  }
}

// A title of 79 columns, shown as its first 69 and "...".
const std::string kLongHead =
    "Annals of the Society for Converted Web Pages &amp; Their Images, Volume ";
const std::string kLongTail = "12, Part B";
const std::string kLongFile = kLongHead + kLongTail + "\n";

TEST(Runhead, AShortenedTitleKeepsItsTail) {
  std::string head_with_i = kLongHead;
  head_with_i[10] = 'I';
  run_round_trips({
      {"an edit before the ...", kLongFile, kHome + std::string(11, '\x06') + kBackspace + "I\n",
       head_with_i + kLongTail + "\n"},
      {"the ... moved by a deletion", kLongFile, kHome + kDeleteKey + "\n",
       kLongHead.substr(1) + kLongTail + "\n"},
      {"a dot deleted: the title ends there", kLongFile, kEnd + kBackspace + "\n",
       kLongHead + "..\n"},
      {"text after the ...: three dots", kLongFile, kHome + kDeleteKey + kEnd + "!\n",
       kLongHead.substr(1) + "...!\n"},
      {"the default replaced as a whole", kLongFile, "To be continued...\n",
       "To be continued...\n"},
      // The reply shows what the default showed: the file stays as it is.
      {"the ... deleted and typed again", kLongFile, kEnd + std::string(3, '\x7f') + "...\n",
       kLongFile},
  });
}

// In a UTF-8 console numeric references of the blank and "&" stay as they
// are, and a control character kept is stored in its own bytes.
TEST(RunheadUtf8, EditsKeepReferencesAndBytes) {
  run_round_trips(
      {
          {"&#38; stays", "Use &#38;amp; for ampersand\n", kEnd + "!\n",
           "Use &#38;amp; for ampersand!\n"},
          {"&#x26; stays", "&#x26;lt; &#233;\n", kEnd + "!\n", "&#x26;lt; &#233;!\n"},
          {"a C1 control shown as ?",
           "A\xc2\x85"
           "B\n",
           kEnd + "!\n",
           "A\xc2\x85"
           "B!\n"},
          {"a letter kept in its bytes, one typed as a reference", "Caf\xc3\xa9\n",
           kEnd + "\xc3\xa9\n", "Caf\xc3\xa9&#233;\n"},
      },
      "C.UTF-8");
}

// In a UTF-8 locale the letters of a typed title are stored as numeric
// references and shown back as letters; Enter, or the same title typed
// again, keeps the file.
TEST(RunheadUtf8, LettersStoredAsReferencesAndShownBack) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    TempDir dir;
    RunResult r = run_in_locale(dir, b, kCafeCreme + "\n", "C.UTF-8");
    EXPECT_EQ(r.out,
              kWithoutTitle + question(b, "") + (b.line_mode ? "" : kCafeCreme + bs(17) + "\r\n"));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), kCafeCremeStored);

    // A hexadecimal reference shows the same letter; keeping the file
    // keeps it as it is.
    const std::string kept = "Caf&#233; Cr&#xE8;me\n";
    write_file(dir.file("kvxtitle.rht"), kept);
    const std::string shown =
        kWithTitle + (b.line_mode ? "Title [" + kCafeCreme + "]: " : question_utf8(kCafeCreme, 10));
    for (const std::string& keys : {std::string("\n"), kCafeCreme + "\n"}) {
      r = run_in_locale(dir, b, keys, "C.UTF-8");
      EXPECT_EQ(r.out.substr(0, shown.size()), shown);
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), kept);
    }
  }
}

// In the C locale the bytes are what they were: runhead rings for each
// byte above 127 and drops it, runheadw stores the bytes as they came,
// and numeric references are shown as they are.
TEST(RunheadUtf8, CLocaleKeepsTheBytes) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    TempDir dir;
    RunResult r = run_in_locale(dir, b, kCafeCreme + "\n", "C");
    EXPECT_EQ(r.out, kWithoutTitle + question(b, "") +
                         (b.line_mode ? "" : "Caf\a\a Cr\a\ame" + bs(15) + "\r\n"));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), b.line_mode ? kCafeCreme + "\n" : "Caf Crme\n");

    write_file(dir.file("kvxtitle.rht"), kCafeCremeStored);
    r = run_in_locale(dir, b, "\n", "C");
    EXPECT_EQ(r.out, kWithTitle + question(b, "Caf&#233; Cr&#232;me") + enter(b));
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), kCafeCremeStored);
  }
}

// The codeset in the locale's name decides, also when that locale is not
// installed: runheadw stores the letter as a reference where the name
// says UTF-8, the bytes as they came where it does not.
TEST(RunheadUtf8, LocaleNameDecidesWhenNotInstalled) {
  const struct {
    const char* locale;
    std::string stored;
  } cases[] = {
      {"xx_YY.UTF-8", "Caf&#233;\n"},
      {"xx_YY.utf8", "Caf&#233;\n"},
      {"xx_YY.ISO-8859-1", "Caf\xc3\xa9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    TempDir dir;
    const RunResult r = run_in_locale(dir, kRunheadw, "Caf\xc3\xa9\n", c.locale);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), c.stored);
  }
}

// runheadw never stores a control byte: the line is refused with a hint
// and the question asked again.
TEST(Runhead, LineModeRefusesControlBytes) {
  run_cases({{"an arrow key typed into the line", std::nullopt, "Ti\x1b[Dtle\nTitle\n",
              [](const Build& b) {
                return kWithoutTitle + question(b, "") +
                       bell_line("** Control characters such as Tab or Esc cannot be typed here") +
                       question(b, "");
              },
              "Title\n", 0}},
            {kRunheadw});
}

}  // namespace
