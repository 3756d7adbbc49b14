// SPDX-License-Identifier: MIT
// End-to-end tests of --help and --version: each program answers a
// command line of that one argument with its help or its version and exit
// code 0, in a folder whose files it must neither read nor change; every
// other command line that holds them goes to the program as before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using testsupport::entries;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::write_file;

struct Program {
  const char* name;
  const char* bin;
  std::string usage;  // the first line of --help: the program's usage line
  std::string page;   // the manual page that its last line points to
};

const std::vector<Program> kPrograms = {
    {"retext", RETEXT_BIN, "Usage: retext substitutions_file in_file out_file [-{v|V}]", "retext"},
    {"picswap", PICSWAP_BIN, "Usage: picswap [--preview]", "picswap"},
    {"runhead", RUNHEAD_BIN, "Usage: runhead", "runhead"},
    {"runheadw", RUNHEADW_BIN, "Usage: runheadw", "runheadw"},
    {"choose", CHOOSE_BIN, "Usage: choose choices \"Prompt\"", "choose"},
    {"agecheck", AGECHECK_BIN, "Usage: agecheck file1 file2", "agecheck"},
};

// A document folder with every file that one of the programs would read
// or write when it ran: none of them may change or go, and none come.
void document_folder(const TempDir& dir) {
  write_file(dir.file("picswap.ind"), "*\n/\nimg1.jpg\n\n\nnode1.html\n");
  write_file(dir.file("img1.jpg"), "jpeg");
  write_file(dir.file("images.pl"), "");
  write_file(dir.file("node1.html"), "<IMG\n SRC=\"img1.gif\">\n");
  write_file(dir.file("kvxtitle.rht"), "Birds &amp; Berries\n");
}

RunResult run_in(const TempDir& dir, const Program& p, const std::vector<std::string>& args) {
  RunOptions options;
  options.cwd = dir.path();
  options.input = "New title\ry";  // what a dialogue would take, were one started
  return run_program(p.bin, args, options);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl - at));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return lines;
}

TEST(HelpAndVersion, AnsweredAloneWithExitCodeZeroTouchingNoFile) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    TempDir dir;
    document_folder(dir);
    const std::vector<std::string> before = entries(dir.path());

    const RunResult help = run_in(dir, p, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.err, "");
    const std::vector<std::string> lines = lines_of(help.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), p.usage);
    EXPECT_EQ(lines.back().rfind("See man " + p.page, 0), 0u) << lines.back();
    EXPECT_EQ(help.out.back(), '\n');
    EXPECT_NE(help.out.find("\nExit status: "), std::string::npos);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;

    const RunResult version = run_in(dir, p, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out, std::string(p.name) + " (kvx suite) " SUITE_VERSION "\n");

    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(read_file(dir.file("picswap.ind")), "*\n/\nimg1.jpg\n\n\nnode1.html\n");
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), "Birds &amp; Berries\n");
    EXPECT_EQ(read_file(dir.file("node1.html")), "<IMG\n SRC=\"img1.gif\">\n");
  }
}

// Anything but the one argument goes to the program, which answers it as
// it always has; sayit writes its argument, whatever it is.
TEST(HelpAndVersion, OtherCommandLinesAreThePrograms) {
  const std::string retext_usage = "Usage: retext substitutions_file in_file out_file [-{v|V}]\n";
  const std::string picswap_usage = "Usage: picswap [--preview]\n";
  const std::string choose_usage = "Usage: choose choices \"Prompt\"\n";
  struct Case {
    const char* bin;
    std::vector<std::string> args;
    std::string out;
    int code;
  } cases[] = {
      {RETEXT_BIN, {"--help", "--version"}, retext_usage, 1},
      {RETEXT_BIN, {"--HELP"}, retext_usage, 1},
      {RETEXT_BIN, {"-h"}, retext_usage, 1},
      {RETEXT_BIN, {"--help "}, retext_usage, 1},
      {PICSWAP_BIN, {"--help", "x"}, picswap_usage, 2},
      {PICSWAP_BIN, {"--versio"}, picswap_usage, 2},
      {PICSWAP_BIN, {"-V"}, picswap_usage, 2},
      {CHOOSE_BIN, {"--help", "x", "y"}, choose_usage, 0},
      {AGECHECK_BIN, {"--help", "--help"}, " *** agecheck: --help does not exist\n", 2},
      {AGECHECK_BIN, {"--version", "x"}, " *** agecheck: --version does not exist\n", 2},
      {AGECHECK_BIN, {"-help"}, " Usage: agecheck file1 file2\n", 2},
      {SAYIT_BIN, {"--help"}, "--help", 0},
      {SAYIT_BIN, {"--version"}, "--version", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bin) + " " + (c.args.empty() ? "" : c.args[0]));
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    const RunResult r = run_program(c.bin, c.args, options);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, c.code);
  }
  // runheadw takes no arguments and so asks, whatever they are.
  TempDir dir;
  RunOptions options;
  options.cwd = dir.path();
  options.input = "Tom & Jerry\n";
  const RunResult r = run_program(RUNHEADW_BIN, {"--help", "x"}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), "Tom &amp; Jerry\n");
}

}  // namespace
