// SPDX-License-Identifier: MIT
// End-to-end tests of retext: the built program is run in a fresh folder and
// its standard output, exit code and files are compared byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/replace_file.h"
#include "tests/support/platform.h"
#include "tests/support/retext_lines.h"
#include "tests/support/run.h"

namespace {

using testsupport::fatal_line;
using testsupport::file_exists;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::summary;
using testsupport::TempDir;
using testsupport::write_file;

const std::string kUsageLine = "Usage: retext substitutions_file in_file out_file [-{v|V}]\n";

RunResult retext(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.cwd = dir.path();
  return run_program(RETEXT_BIN, args, options);
}

// Writes fix.subs and in.txt into dir, then runs retext in it.
RunResult run_on(const TempDir& dir, const std::string& subs, const std::string& input,
                 const std::vector<std::string>& args = {"fix.subs", "in.txt", "out.txt"}) {
  write_file(dir.file("fix.subs"), subs);
  write_file(dir.file("in.txt"), input);
  return retext(dir, args);
}

// A run that ended with the message, exit code 1 and no out.txt written.
void expect_fatal(const TempDir& dir, const RunResult& r, const std::string& message) {
  EXPECT_EQ(r.out, fatal_line(message));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(file_exists(dir.file("out.txt")));
}

// A silent run that succeeded and wrote out.txt.
void expect_written(const TempDir& dir, const RunResult& r, const std::string& out_txt) {
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir.file("out.txt")), out_txt);
}

// The names of the files in a folder.
std::set<std::string> folder_names(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// ---------------------------------------------------------------------------
// Command line

struct UsageCase {
  const char* what;
  std::vector<std::string> args;
};

TEST(RetextUsage, WrongArgumentsGiveTheUsageLineAndOpenNothing) {
  const std::string long_flag(132, 'v');
  const UsageCase cases[] = {
      {"no arguments", {}},
      {"one argument", {"fix.subs"}},
      {"two arguments", {"fix.subs", "in.txt"}},
      {"five arguments", {"fix.subs", "in.txt", "out.txt", "-v", "-v"}},
      {"blank file name", {"fix.subs", "   ", "out.txt"}},
      {"tab-only file name", {"fix.subs", "in.txt", "\t"}},
      {"empty file name", {"", "in.txt", "out.txt"}},
      {"doubled letter", {"fix.subs", "in.txt", "out.txt", "-vv"}},
      {"other letter", {"fix.subs", "in.txt", "out.txt", "-x"}},
      {"letter without dash", {"fix.subs", "in.txt", "out.txt", "v"}},
      {"leading blank", {"fix.subs", "in.txt", "out.txt", " -v"}},
      {"blank fourth argument", {"fix.subs", "in.txt", "out.txt", " "}},
      {"fourth argument of 132 characters", {"fix.subs", "in.txt", "out.txt", long_flag}},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // A run that got as far as the files would change "a" and write out.txt.
    const RunResult r = run_on(dir, "a\nb\n", "banana", c.args);
    EXPECT_EQ(r.out, kUsageLine);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(file_exists(dir.file("out.txt")));
  }
}

struct ModeCase {
  const char* what;
  std::vector<std::string> extra;  // after the three file names
  std::string out;
};

TEST(RetextModes, FourthArgumentChoosesSummaryAndReport) {
  // "a" -> "b" changes three; "n\a" finds two and selects the second;
  // "\d" puts it back; "zz" finds nothing.
  const std::string report =
      " \n"
      "a\n"
      "   found:         3   changed:         3   substitution: b\n"
      " a\n"
      "n \n"
      "   found:         2   changed:         0   substitution:\\s         2\n"
      "  \n"
      "zz\n"
      "   found:         0   changed:         0   substitution: yy\n";
  const ModeCase cases[] = {
      {"silent", {}, ""},
      {"summary", {"-v"}, summary(5, 3, 1, 0)},
      {"summary, trailing blank dropped", {"-v  "}, summary(5, 3, 1, 0)},
      {"report and summary", {"-V"}, report + summary(5, 3, 1, 0)},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> args = {"fix.subs", "in.txt", "out.txt"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult r = run_on(dir, "a\nb\nn\\a\n\\s2\n\\d\nzz\nyy\n", "banana", args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("out.txt")), "bbnbnb");
  }
}

// ---------------------------------------------------------------------------
// Files

TEST(RetextFiles, MissingFilesAreNamedWithTheBell) {
  const std::string long_name(140, 'n');
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"input missing", {"fix.subs", "nosuch.txt", "out.txt"}, "File not found: nosuch.txt"},
      {"substitutions missing",
       {"nosuch.subs", "in.txt", "out.txt"},
       "File not found: nosuch.subs"},
      // The input is read before the substitutions file is opened.
      {"both missing",
       {"nosuch.subs", "nosuch.txt", "out.txt", "-v"},
       "File not found: nosuch.txt"},
      // A name is never cut into another one.
      {"name longer than its field",
       {"fix.subs", long_name, "out.txt"},
       "Argument longer than 132 characters: " + long_name},
      {"long fourth argument",
       {"fix.subs", "in.txt", "out.txt", long_name},
       "Argument longer than 132 characters: " + long_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    expect_fatal(dir, run_on(dir, "a\nb\n", "banana", c.args), c.out);
  }
}

TEST(RetextFiles, InputOfExactlyTheBufferSizeIsAcceptedOneMoreIsRefused) {
  constexpr size_t kBufsiz = 900000;
  {
    TempDir dir;
    const RunResult r = run_on(dir, "x\ny\n", std::string(kBufsiz - 1, 'x') + "z",
                               {"fix.subs", "in.txt", "out.txt", "-v"});
    EXPECT_EQ(r.out, summary(kBufsiz - 1, kBufsiz - 1, 0, 0));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("out.txt")), std::string(kBufsiz - 1, 'y') + "z");
  }
  {
    TempDir dir;
    const RunResult r = run_on(dir, "x\ny\n", std::string(kBufsiz + 1, 'x'),
                               {"fix.subs", "in.txt", "out.txt", "-v"});
    expect_fatal(dir, r, "File is too big to process: in.txt");
  }
}

TEST(RetextFiles, EveryByteOutsideTheChangesPassesThrough) {
  TempDir dir;
  std::string text = "\r\n";
  text += '\0';
  text += "abc\xff\x80\x7f\r";
  text += '\0';
  text += "\tabc\n\xe9";
  std::string expected = "\r\n";
  expected += '\0';
  expected += "xyz\xff\x80\x7f\r";
  expected += '\0';
  expected += "\txyz\n\xe9";
  expect_written(dir, run_on(dir, "abc\nxyz\n", text), expected);
}

TEST(RetextFiles, NothingChangedLeavesTheOutputAlone) {
  struct Case {
    const char* what;
    std::string subs;
    std::string input;
    std::string summary;
  } cases[] = {
      {"empty substitutions file", "", "banana", summary(0, 0, 0, 0)},
      {"only empty lines", "\n\n\r\n", "banana", summary(0, 0, 0, 0)},
      {"nothing found", "zz\nyy\n", "banana", summary(0, 0, 1, 0)},
      {"replaced by the same text", "an\nan\n", "banana", summary(2, 0, 0, 2)},
      {"mapping that maps to itself", "\\a\\?\\a\n\\rnn\n", "banana", summary(1, 0, 0, 1)},
      // Case changes of the selecting specials are not counted as changes.
      {"capitals by \\^", "n\\a\n\\^\n", "banana", summary(2, 0, 0, 0)},
      {"small letters by \\v", "B\n\\v\n", "Banana", summary(1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool old_output : {true, false}) {
      TempDir dir;
      if (old_output) write_file(dir.file("out.txt"), "OLD\r\n");
      const RunResult r = run_on(dir, c.subs, c.input, {"fix.subs", "in.txt", "out.txt", "-v"});
      EXPECT_EQ(r.out, c.summary);
      EXPECT_EQ(r.exit_code, 0);
      if (old_output) {
        EXPECT_EQ(read_file(dir.file("out.txt")), "OLD\r\n");
      } else {
        EXPECT_FALSE(file_exists(dir.file("out.txt")));
      }
    }
  }
}

TEST(RetextFiles, ExistingOutputIsReplacedWhole) {
  TempDir dir;
  write_file(dir.file("out.txt"), "a much longer old content that must not survive");
  expect_written(dir, run_on(dir, "a\nb\n", "banana"), "bbnbnb");
}

// ---------------------------------------------------------------------------
// The run

TEST(RetextRun, EndingInsideASelectionWritesOnlyTheSelectedText) {
  struct Case {
    const char* what;
    std::string subs;
    std::string out;
  } cases[] = {
      {"one level", "n\\a\n\\s1\nn\nN\n", "Na"},
      {"two levels, one left", "b\\a\\?\\a\n\\s\nn\\a\n\\s2\n\\d1\na\nA\n", "bAnAnAy"},
      {"two levels, both left", "b\\a\\?\\a\n\\s\nn\\a\n\\s2\n\\d\na\nA\n", "xbAnAnAy"},
      {"closed again", "n\\a\n\\s1\nn\nN\n\\d\n", "xbaNanay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    expect_written(dir, run_on(dir, c.subs, "xbananay"), c.out);
  }
}

TEST(RetextRun, StopAtTopAndReopenAtEndRepeatUntilAPassChangesNothing) {
  TempDir dir;
  // Each pass shortens "aaab" by one "a"; the fourth finds nothing.
  const RunResult r =
      run_on(dir, "\\x\nab\nb\n\\r", "aaab\naab\n", {"fix.subs", "in.txt", "out.txt", "-v"});
  EXPECT_EQ(r.out, summary(5, 5, 1, 0));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir.file("out.txt")), "b\nb\n");
}

// A pass from the top that ends with the text and state it or an earlier
// pass began with would be read again for ever: the run ends at its
// rewind, as at a stop test, with a warning that names the rewind's line.
// Runs whose passes differ go on as before.
TEST(RetextRun, ARewindThatWouldRepeatThePassEndsTheRun) {
  const std::string warning =
      "\a** Rewind stopped: every further pass would repeat this one in file fix.subs, line ";
  struct Case {
    const char* what;
    std::string subs;
    std::string screen;
    std::string out;  // "<none>": not written
  } cases[] = {
      {"a rewind alone", "\\r\n", warning + "1.\n" + summary(0, 0, 0, 0), "<none>"},
      {"pairs that undo each other", "a\nx\nx\na\n\\r", warning + "5.\n" + summary(6, 6, 0, 0),
       "banana"},
      {"the same after a stop test that sees changes every pass", "\\x\na\nx\n\nx\na\n\\r\n",
       warning + "7.\n" + summary(6, 6, 0, 0), "banana"},
      {"the second pass ends as it began", "an\nn\n\\r\n", warning + "3.\n" + summary(2, 2, 1, 0),
       "bnna"},
      {"a stop test ends the run as before", "\\x\nan\nn\nb\nB\n\\r\n", summary(3, 3, 2, 0),
       "Bnna"},
      {"a level more every pass", "n\\a\n\\s1\n\\r\n", fatal_line("Too many selection levels"),
       "<none>"},
      {"a and c swapped: back after two passes", "a\nc\nb\na\nc\nb\n\\r\n",
       warning + "7.\n" + summary(12, 12, 0, 0), "banana"},
      {"a, b and n rotated: back after three", "a\nx\nn\na\nb\nn\nx\nb\n\\r\n",
       warning + "9.\n" + summary(24, 24, 0, 0), "banana"},
      {"passes that differ, then a stop test", "\\x\nnan\nn\n\\r\n", summary(1, 1, 1, 0), "bana"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    options.timeout_seconds = 20;
    write_file(dir.file("fix.subs"), c.subs);
    write_file(dir.file("in.txt"), "banana");
    const RunResult r = run_program(RETEXT_BIN, {"fix.subs", "in.txt", "out.txt", "-v"}, options);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.out, c.screen);
    EXPECT_EQ(file_exists(dir.file("out.txt")), c.out != "<none>");
    if (c.out != "<none>") {
      EXPECT_EQ(read_file(dir.file("out.txt")), c.out);
    }
  }
}

TEST(RetextRun, SubstitutionsErrorsNameFileAndLineAndWriteNothing) {
  struct Case {
    const char* what;
    std::string subs;
    std::string message;
  } cases[] = {
      {"illegal command", "a\nb\n\nq\\4\nx\n", "Illegal command \"\\4\" in file fix.subs, line 4"},
      {"carriage return", "a\nb\nc\rd\ne\n", "Carriage return in file fix.subs, line 3"},
      {"backslash at the end", "a\nb\nc\\",
       "Incomplete \\ command at eof in file fix.subs, line 3"},
      {"misplaced special", "a\nb\nc\nd\\s\n", "Misplaced substitution special: s"},
      {"deselecting too many", "a\nb\n\\d2\n", "There are not so many selection levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const RunResult r = run_on(dir, c.subs, "banana", {"fix.subs", "in.txt", "out.txt", "-v"});
    expect_fatal(dir, r, c.message);
  }
}

TEST(RetextRun, GrowingPastTheBufferIsRefused) {
  TempDir dir;
  expect_fatal(dir, run_on(dir, "x\nxx\n", std::string(450001, 'x')),
               "Out of storage.  Buffer size is 900000");
}

// ---------------------------------------------------------------------------
// The output may be its own input

TEST(RetextSafeWrite, OutputMayReplaceItsInput) {
  TempDir dir;
  write_file(dir.file("fix.subs"), "colour\ncolor\n");
  write_file(dir.file("page.html"), "<p>colour</p>\n");
  const RunResult r = retext(dir, {"fix.subs", "page.html", "page.html"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir.file("page.html")), "<p>color</p>\n");
  EXPECT_EQ(folder_names(dir), (std::set<std::string>{"fix.subs", "page.html"}));
}

// ---------------------------------------------------------------------------
// Worked cases of the language: a substitutions file and an input go in,
// and standard output, the exit code and the output file (or its absence)
// come out. The expected values are worked out by hand from the language's
// rules.

const std::vector<std::string> kFiles = {"fix.subs", "in.txt", "out.txt"};

// The lines of a substitutions file, each ended by a line feed.
std::string lines(const std::vector<std::string>& each) {
  std::string text;
  for (const std::string& line : each) text += line + "\n";
  return text;
}

struct Case {
  const char* what;
  std::string subs;               // fix.subs
  std::string input;              // in.txt
  std::vector<std::string> args;  // the command line
  std::string out;                // standard output
  int exit_code;
  std::optional<std::string> output;  // out.txt, or nullopt when not written
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("fix.subs"), c.subs);
    write_file(dir.file("in.txt"), c.input);
    RunOptions options;
    options.cwd = dir.path();
    const RunResult r = run_program(RETEXT_BIN, c.args, options);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, c.exit_code);
    if (c.output) {
      EXPECT_EQ(read_file(dir.file("out.txt")), *c.output);
    } else {
      EXPECT_FALSE(file_exists(dir.file("out.txt")));
    }
  }
}

std::vector<std::string> with(const std::string& flag) {
  std::vector<std::string> args = kFiles;
  args.push_back(flag);
  return args;
}

TEST(RetextCases, WorkedExamples) {
  run_cases({
      {"ignore-case original", lines({R"(\-html)", "HTML"}), "html Html hTmL HTML", with("-v"),
       summary(4, 3, 0, 1), 0, "HTML HTML HTML HTML"},
      // "<p>" up to the next "<": two occurrences; the second is selected,
      // changed alone, and put back.
      {"select the second paragraph",
       lines({R"(<p>\?\~\&<\*)", R"(\s2)", "colour", "color", R"(\d)", "colour", "COLOUR"}),
       "<p>colour<p>colour<b>colour", with("-v"), summary(5, 3, 0, 0), 0,
       "<p>COLOUR<p>color<b>COLOUR"},
      {"substitutions file with CR LF line ends", "\\M\\J\r\n\\J\r\n", "a\r\nb\r\n", kFiles, "", 0,
       "a\nb\n"},
      {"8-bit escapes in both lines", lines({R"(\3e)", R"(\3E)"}), "x\xe5y", kFiles, "", 0,
       "x\xc5y"},
      // Empty lines before an original are skipped; the empty line after
      // "a" is its substitution; a line of one blank is an original.
      {"empty and blank lines", "\n\na\n\n \nb\n", "a a", kFiles, "", 0, "b"},
      {"last original without line end deletes", "b\nB\nan", "banana", kFiles, "", 0, "Ba"},
      {"raw NUL and 8-bit bytes are characters", std::string("\0\n\xe9\n", 4),
       std::string("a\0b", 3), kFiles, "", 0,
       "a\xe9"
       "b"},
      // The members of one element never reach the next one.
      {"a group does not reach the next element", lines({R"(\&xyz\*b)", "#"}), "xz xb yb", kFiles,
       "", 0, "xz # #"},
      {"both cases of a letter do not reach the next element", lines({R"(\-a\=b)", "#"}),
       "aA ab Ab", kFiles, "", 0, "aA # #"},
  });
}

TEST(RetextCases, SelectionsAndTheWholeTextShortcut) {
  run_cases({
      // The whole-text original finds its one occurrence for any count; a
      // count above 1 is still a find failure.
      {"whole text with a count", lines({R"(\a\?\a)", R"(\s2)", "b", "B"}), "abcb", with("-v"),
       summary(3, 2, 1, 0), 0, "aBcB"},
      // Without the shortcut "\a\?\a" would find nothing in an empty text.
      {"whole text of an empty input", lines({R"(\a\?\a)", R"(\s)", R"(\?x)", "X", R"(\d)"}), "",
       with("-v"), summary(2, 1, 0, 0), 0, "X"},
      {"selecting past the last occurrence", lines({"a", R"(\s5)", R"(\])", "END", R"(\d)"}),
       "banana", with("-v"), summary(4, 1, 1, 0), 0, "bananaEND"},
      // Two levels, then "\d0" leaves both.
      {"deselect all with count 0",
       lines({R"(b\a\?\a)", R"(\s)", "n", R"(\s1)", R"(\?\])", "<", R"(\d0)", "a", "A"}), "xbanana",
       with("-v"), summary(7, 5, 0, 0), 0, "xbA<n<AnA"},
      {"growing past the limit of the level", lines({R"(x\?x)", R"(\s)", "x", "xx"}),
       std::string("A").append(450000, 'x'), with("-v"),
       fatal_line("Out of storage.  Buffer size is 899999"), 1, std::nullopt},
  });
}

TEST(RetextCases, MemoryAndStops) {
  const std::string memory_full = std::string(99999, 'a') + "b";
  run_cases({
      {"copy, then memory as original and as substitution",
       lines({R"(v\l\?\l)", R"(\c1)", R"(\m)", "Q", "b", R"(\m)"}), "a vx b vyz", with("-v"),
       summary(3, 2, 0, 0), 0, "a Q vx vyz"},
      // Nothing located: the memory is empty; as original it finds
      // nothing, as substitution it deletes.
      {"empty memory", lines({"zz", R"(\c)", R"(\m)", "X", "a", R"(\m)"}), "banana", with("-V"),
       "  \nzz\n   found:         0   changed:         0   substitution:\\c\n"
       "~(a])\n     \n   found:         0   changed:         0   substitution: X\n"
       " \na\n   found:         3   changed:         3   substitution: \n" +
           summary(3, 3, 2, 0),
       0, "bnn"},
      {"memory holds exactly its capacity", lines({R"(\a\?\a)", R"(\c)", "b", R"(\m)"}),
       memory_full, kFiles, "", 0, std::string(99999, 'a') + memory_full},
      {"memory one byte too small", lines({R"(\a\?\a)", R"(\c)"}), std::string(100001, 'a'), kFiles,
       fatal_line("memory exceeded"), 1, std::nullopt},
      {"report written before a fatal end", lines({"a", "b", R"(\m)", "x"}), "a", with("-V"),
       " \na\n   found:         1   changed:         1   substitution: b\n" +
           fatal_line("Nothing stored to use as original"),
       1, std::nullopt},
      {"second stop without a change ends the run", lines({R"(\x)", R"(\x)", "a", "b"}), "a",
       with("-v"), summary(0, 0, 0, 0), 0, std::nullopt},
      {"each stop compares with the one before",
       lines({R"(\x)", "a", "b", R"(\x)", "b", "c", R"(\x)", "zz", "yy", R"(\x)", "c", "d"}), "a",
       with("-v"), summary(2, 2, 1, 0), 0, "c"},
      {"stop and reopen with CR LF line ends", "\\x\r\nab\r\nb\r\n\\r\r\n", "aab", with("-v"),
       summary(2, 2, 1, 0), 0, "b"},
  });
}

TEST(RetextCases, ReportsAndNames) {
  run_cases({
      // Mapping, counted case change and uncounted case change; the case
      // change is reported with 0 changes and not counted.
      {"report of specials",
       lines({R"(\a\?\a)", R"(\r\J<br>)", R"(\l)", R"(\^2)", R"(<\?\~\&>\*>)", R"(\v)"}), "ab\ncd",
       with("-V"),
       "a?a\n   \n   found:         1   changed:         1   substitution:\\r?<br>\n"
       "l\n \n   found:         2   changed:         0   substitution:\\^         2\n"
       " ?~( ) \n<   > >\n   found:         1   changed:         0   substitution:\\v\n" +
           summary(4, 1, 0, 0),
       0, "aB<br>cd"},
      // Names lose their trailing blanks; the substitutions file is named
      // in messages as given.
      {"names with trailing blanks",
       lines({"a", "b"}),
       "banana",
       {"fix.subs ", "in.txt\t", "out.txt  ", "-v "},
       summary(3, 3, 0, 0),
       0,
       "bbnbnb"},
      {"error names the file as given",
       "q\\4\n",
       "banana",
       {"./fix.subs  ", "in.txt", "out.txt"},
       fatal_line("Illegal command \"\\4\" in file ./fix.subs, line 1"),
       1,
       std::nullopt},
      {"lines counted with CR LF and empty lines", "\r\n\r\na\r\nb\r\n\r\nq\\4\r\n", "banana",
       kFiles, fatal_line("Illegal command \"\\4\" in file fix.subs, line 6"), 1, std::nullopt},
  });
}

// ---------------------------------------------------------------------------
// The bundled example

TEST(RetextExample, FixesTheExamplePage) {
  TempDir dir;
  const std::string examples = std::string(TESTS_DIR) + "/../examples/";
  const RunResult r =
      retext(dir, {examples + "fix.subs", examples + "page.html", "page.html", "-v"});
  EXPECT_EQ(r.out, summary(20, 18, 1, 1));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir.file("page.html")),
            read_file(std::string(TESTS_DIR) + "/fixtures/page.expected.html"));
}

}  // namespace

// ---------------------------------------------------------------------------
// retext -i: one substitutions file over several files, each replaced in
// place as by a run of its own.

namespace in_place {

const std::string kInPlaceUsage = "Usage: retext -i substitutions_file file... [-{v|V}]\n";

// Each case writes fix.subs ("a" -> "b", stop test at the end of a pass
// that a rewind repeats) and the files p1 "banana", p2 "xyz", p3 "aa".
struct FormCase {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  int exit_code;
  std::vector<std::string> contents;  // of p1, p2, p3, "-i" and out.txt afterwards
};

TEST(RetextInPlace, CommandLinesOldAndNew) {
  const std::string none = "<none>";
  const FormCase cases[] = {
      {"old form unchanged",
       {"fix.subs", "p1", "out.txt"},
       "",
       0,
       {"banana", "xyz", "aa", "-i\nc\n", "bbnbnb"}},
      {"old form with -v",
       {"fix.subs", "p1", "out.txt", "-v"},
       summary(3, 3, 0, 0),
       0,
       {"banana", "xyz", "aa", "-i\nc\n", "bbnbnb"}},
      {"a substitutions file named -i, given as ./-i",
       {"./-i", "p1", "out.txt"},
       "",
       0,
       {"banana", "xyz", "aa", "-i\nc\n", none}},
      {"-i over three files",
       {"-i", "fix.subs", "p1", "p2", "p3"},
       "",
       0,
       {"bbnbnb", "xyz", "bb", "-i\nc\n", none}},
      {"-i over one file",
       {"-i", "fix.subs", "p3"},
       "",
       0,
       {"banana", "xyz", "bb", "-i\nc\n", none}},
      {"-i with the file -i as ./-i",
       {"-i", "./-i", "p1", "./-i"},
       "",
       0,
       {"banana", "xyz", "aa", "c\nc\n", none}},
      {"-i -v over two files",
       {"-i", "fix.subs", "p1", "p2", "-v"},
       "p1:\n" + summary(3, 3, 0, 0) + "p2:\n" + summary(0, 0, 1, 0) + "All 2 files, 1 changed:\n" +
           summary(3, 3, 1, 0),
       0,
       {"bbnbnb", "xyz", "aa", "-i\nc\n", none}},
      {"-i without a file",
       {"-i", "fix.subs"},
       kInPlaceUsage,
       1,
       {"banana", "xyz", "aa", "-i\nc\n", none}},
      {"-i with only a flag",
       {"-i", "fix.subs", "-v"},
       kInPlaceUsage,
       1,
       {"banana", "xyz", "aa", "-i\nc\n", none}},
      {"-i alone", {"-i"}, kInPlaceUsage, 1, {"banana", "xyz", "aa", "-i\nc\n", none}},
      {"-i with a blank name",
       {"-i", "fix.subs", "p1", " "},
       kInPlaceUsage,
       1,
       {"banana", "xyz", "aa", "-i\nc\n", none}},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("fix.subs"), "a\nb\n");
    write_file(dir.file("-i"), "-i\nc\n");
    write_file(dir.file("p1"), "banana");
    write_file(dir.file("p2"), "xyz");
    write_file(dir.file("p3"), "aa");
    const RunResult r = retext(dir, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, c.exit_code);
    const char* names[] = {"p1", "p2", "p3", "-i", "out.txt"};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(testsupport::file_bytes(dir.file(names[i])).value_or(none), c.contents[i])
          << names[i];
    }
  }
}

// Totals, rewinds and stop tests start afresh with each file: each file's
// passes shorten it until a pass of its own changes nothing, and its
// summary counts its own strings only.
TEST(RetextInPlace, EachFileIsARunOfItsOwn) {
  TempDir dir;
  write_file(dir.file("fix.subs"), "\\x\nab\nb\n\\r");
  write_file(dir.file("p1"), "aaab");
  write_file(dir.file("p2"), "aab-ab");
  const RunResult r = retext(dir, {"-i", "fix.subs", "p1", "p2", "-v"});
  EXPECT_EQ(r.out, "p1:\n" + summary(3, 3, 1, 0) + "p2:\n" + summary(3, 3, 1, 0) +
                       "All 2 files, 2 changed:\n" + summary(6, 6, 2, 0));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir.file("p1")), "b");
  EXPECT_EQ(read_file(dir.file("p2")), "b-b");
}

// An error in the third of five files: its message, then the line that
// names the file; no file is replaced, not even those before it that
// changed, and no temporary file is left.
TEST(RetextInPlace, AnErrorInTheThirdOfFiveFiles) {
  TempDir dir;
  write_file(dir.file("fix.subs"), "a\naa\n");
  const std::string big(900000 / 2 + 1, 'a');
  const std::vector<std::string> before = {"a1", "a2", big, "a4", "a5"};
  const std::vector<std::string> names = {"p1", "p2", "p3", "p4", "p5"};
  for (int i = 0; i < 5; ++i) write_file(dir.file(names[i]), before[i]);
  const RunResult r = retext(dir, {"-i", "fix.subs", "p1", "p2", "p3", "p4", "p5"});
  EXPECT_EQ(r.out, fatal_line("Out of storage.  Buffer size is 900000") +
                       "retext: stopped at p3: no file has been replaced.\n");
  EXPECT_EQ(r.exit_code, 1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(read_file(dir.file(names[i])), before[i]) << names[i];
  }
  EXPECT_EQ(folder_names(dir), (std::set<std::string>{"fix.subs", "p1", "p2", "p3", "p4", "p5"}));
}

// The changed files are replaced together, in groups of as many as a
// batch holds: each replaced file keeps its mode, an error after a full
// group leaves that group replaced and says so, and a file named again
// is read again only once its first run has replaced it.
TEST(RetextInPlace, ChangedFilesAreReplacedInGroupsThatKeepTheirModes) {
  const std::size_t group = suite::ReplaceBatch::kCapacity;
  const auto page = [](std::size_t i) { return std::string("p").append(std::to_string(i)); };
  TempDir dir;
  write_file(dir.file("fix.subs"), "a\naa\n");
  write_file(dir.file("same"), "b");  // unchanged, not in the group
  std::vector<std::string> args = {"-i", "fix.subs", "same"};
  std::set<std::string> expected_names = {"fix.subs", "same", "big"};
  for (std::size_t i = 0; i <= group; ++i) {
    const std::string name = page(i);
    write_file(dir.file(name), "a");
    args.push_back(name);
    expected_names.insert(name);
  }
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read;
  std::filesystem::permissions(dir.file("p1"), mode);
  write_file(dir.file("big"), std::string(900000 / 2 + 1, 'a'));
  args.push_back("big");
  const RunResult r = retext(dir, args);
  EXPECT_EQ(r.out, fatal_line("Out of storage.  Buffer size is 900000") +
                       "retext: stopped at big: only the first " + std::to_string(group + 1) +
                       " files have been put in place.\n");
  EXPECT_EQ(r.exit_code, 1);
  for (std::size_t i = 0; i <= group; ++i) {
    const std::string name = page(i);
    EXPECT_EQ(read_file(dir.file(name)), i < group ? "aa" : "a") << name;
  }
  EXPECT_EQ(read_file(dir.file("same")), "b");
  if (!testsupport::kWindows) {  // Windows keeps no mode bits but read-only
    EXPECT_EQ(std::filesystem::status(dir.file("p1")).permissions() & std::filesystem::perms::all,
              mode);
  }
  EXPECT_EQ(folder_names(dir), expected_names);

  // p0 again after p1: it was put in place before it is read again.
  const RunResult twice = retext(dir, {"-i", "fix.subs", "p0", "p1", "p0", "-v"});
  EXPECT_EQ(twice.exit_code, 0) << twice.out;
  EXPECT_NE(twice.out.find("All 3 files, 3 changed:\n"), std::string::npos) << twice.out;
  EXPECT_EQ(read_file(dir.file("p0")), std::string(8, 'a'));
  EXPECT_EQ(read_file(dir.file("p1")), "aaaa");
}

// The four totals of the summary at the end of out: each line a label of
// 30 characters, then the number in 10 columns.
std::vector<int> totals_of(const std::string& out) {
  std::vector<int> totals;
  std::size_t at = out.rfind("retext: Total strings found:");
  for (; at != std::string::npos && totals.size() < 4 && at + 40 <= out.size();
       at = out.find('\n', at) + 1) {
    totals.push_back(std::stoi(out.substr(at + 30, 10)));
  }
  return totals;
}

// retext -i over three files, the pairs compiled once and kept for the
// later files, writes every file and report as retext run on each file
// alone does: each file's -V report under its name, its error and the
// line after it, then the totals.
TEST(RetextInPlace, ManyFilesWriteWhatEachFileAloneWrites) {
  struct Case {
    const char* what;
    std::string subs;
  };
  const Case cases[] = {
      {"plain pairs", "a\nb\n\nn\nN\\2\n"},
      {"specials", "\\(an\\)\\-\nX\n\\f\n\\x\n\\e12\n"},
      {"selections and case changes", "\\(b\\)\n\\s\nN\n\\^\n\\d\n\\a\\?\\a\n\\v\n"},
      {"memory", "\\(x\\)\n\\c\n\\m\n\\m\nq\n\\m\n"},
      {"rewinds with stop tests", "\\x\nab\nb\n\\r\n"},
      {"a rewind that repeats its pass", "b\nb\n\\r"},
      {"an error in a later pair, reached in a later file", "\\x\na\nb\n\\x\n\\(a\nz\n"},
      {"a fault in a later file", "\\x\nx\n\\c\n\\x\n\\m\nq\n"},
  };
  const std::vector<std::string> names = {"p1", "p2", "p3"};
  const std::vector<std::string> pages = {"bnn xyz", "banana Nab aab", "xaxb ab\r\n"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string want;
    std::vector<std::string> want_pages = pages;
    std::vector<int> sums(4, 0);
    int files_changed = 0;
    int exit_code = 0;
    for (std::size_t i = 0; i < names.size() && exit_code == 0; ++i) {
      TempDir alone;
      write_file(alone.file("fix.subs"), c.subs);
      write_file(alone.file(names[i]), pages[i]);
      const RunResult r = retext(alone, {"fix.subs", names[i], "out", "-V"});
      want += names[i] + ":\n" + r.out;
      exit_code = r.exit_code;
      if (exit_code != 0) {
        want += "retext: stopped at " + names[i] + ": no file has been replaced.\n";
        want_pages = pages;
        break;
      }
      const std::vector<int> t = totals_of(r.out);
      ASSERT_EQ(t.size(), 4u) << r.out;
      for (int k = 0; k < 4; ++k) sums[k] += t[k];
      if (const auto out = testsupport::file_bytes(alone.file("out"))) {
        want_pages[i] = *out;
        ++files_changed;
      }
    }
    if (exit_code == 0) {
      want += "All 3 files, " + std::to_string(files_changed) + " changed:\n" +
              summary(sums[0], sums[1], sums[2], sums[3]);
    }
    TempDir dir;
    write_file(dir.file("fix.subs"), c.subs);
    for (std::size_t i = 0; i < names.size(); ++i) write_file(dir.file(names[i]), pages[i]);
    const RunResult r = retext(dir, {"-i", "fix.subs", "p1", "p2", "p3", "-V"});
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.exit_code, exit_code);
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(read_file(dir.file(names[i])), want_pages[i]) << names[i];
    }
  }
}

}  // namespace in_place
