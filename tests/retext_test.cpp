// End-to-end tests of retext: the built program is run in a fresh folder and
// its standard output, exit code and files are compared byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

RunResult retext(const TempDir& dir, const std::vector<std::string>& args,
                 long file_size_limit = -1) {
  RunOptions options;
  options.cwd = dir.path();
  options.file_size_limit = file_size_limit;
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
// A failed write keeps the old output

TEST(RetextSafeWrite, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string page = std::string(4000, 'x') + "\n";
  const std::string old_output = "old output\r\n";
  struct Case {
    const char* what;
    std::string out_name;
    std::string kept;  // what the output name must still hold
  } cases[] = {
      {"separate output", "out.txt", old_output},
      {"output is the input", "page.txt", page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("fix.subs"), "x\ny\n");
    write_file(dir.file("page.txt"), page);
    write_file(dir.file("out.txt"), old_output);
    const std::set<std::string> before = folder_names(dir);
    const RunResult r = retext(dir, {"fix.subs", "page.txt", c.out_name, "-v"}, 1000);
    EXPECT_EQ(r.out, fatal_line("Error writing to file " + c.out_name));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(dir.file(c.out_name)), c.kept);
    EXPECT_EQ(folder_names(dir), before);
  }
}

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
// The bundled example

TEST(RetextExample, FixesTheExamplePage) {
  TempDir dir;
  const std::string examples = std::string(TESTS_DIR) + "/../examples/";
  const RunResult r =
      retext(dir, {examples + "fix.subs", examples + "page.html", "page.html", "-v"});
  EXPECT_EQ(r.out, summary(18, 14, 1, 1));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir.file("page.html")),
            read_file(std::string(TESTS_DIR) + "/fixtures/page.expected.html"));
}

}  // namespace
