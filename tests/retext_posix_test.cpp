// SPDX-License-Identifier: MIT
// retext's cases that only a POSIX system can show: a file that is open
// is replaced under its name while it is read (Windows replaces no file
// that is open: there the run stops with its message instead).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::write_file;

RunResult retext(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.cwd = dir.path();
  return run_program(RETEXT_BIN, args, options);
}

// The substitutions file among the files: once it has been put in place
// (before p1 is read again), a rewind opens it again by name and p2's
// second pass applies its new pairs, not those kept from the old file.
TEST(RetextInPlace, ARewindAfterTheSubstitutionsFileIsReplacedReadsItsNewPairs) {
  TempDir dir;
  write_file(dir.file("s"), "ab\nX\n\\r\n");
  write_file(dir.file("p1"), "abab");
  write_file(dir.file("p2"), "ab");
  const RunResult r = retext(dir, {"-i", "s", "s", "p1", "p1", "p2", "-V"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::string p2_passes =
      "p2:\n  \nab\n   found:         1   changed:         1   substitution: X\n"
      " \nX\n   found:         1   changed:         0   substitution: X\n";
  EXPECT_NE(r.out.find(p2_passes), std::string::npos) << r.out;
  EXPECT_EQ(read_file(dir.file("s")), "X\nX\n\\r\n");
  EXPECT_EQ(read_file(dir.file("p1")), "XX");
  EXPECT_EQ(read_file(dir.file("p2")), "X");
}

}  // namespace
