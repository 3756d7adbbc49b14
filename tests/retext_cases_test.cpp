// Worked cases of retext, end to end: a substitutions file and an input go
// in, and standard output, the exit code and the output file (or its
// absence) come out, each compared byte for byte. The expected values are
// worked out by hand from the language's rules.

#include <gtest/gtest.h>

#include <optional>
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
       "A" + std::string(450000, 'x'), with("-v"),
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

}  // namespace
