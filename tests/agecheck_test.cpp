// SPDX-License-Identifier: MIT
// End-to-end tests of agecheck: files with chosen modification times in a
// fresh folder; the exit code and the message lines are compared.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::write_file;

const std::string kUsage = " Usage: agecheck file1 file2\n";
const std::string kBlank = " *** agecheck: blank file specification\n";
const std::string kCrashed = " *** agecheck: crashed.  Check file specifications.\n";

// A file modified at the given second.
void make_file(const TempDir& dir, const std::string& name, std::time_t modified) {
  const std::string path = dir.file(name);
  write_file(path, "x");
  // The file clock's epoch is not the system's on every platform: the
  // time is set as whole seconds from one moment read on both clocks.
  namespace fs = std::filesystem;
  static const std::time_t base = std::time(nullptr);
  static const auto file_base =
      std::chrono::time_point_cast<std::chrono::seconds>(fs::file_time_type::clock::now());
  fs::last_write_time(path, file_base + std::chrono::seconds(modified - base));
}

RunResult agecheck(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.cwd = dir.path();
  return run_program(AGECHECK_BIN, args, options);
}

struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  int code;
};

void run_cases(const TempDir& dir, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = agecheck(dir, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, c.code);
  }
}

TEST(Agecheck, ComparesModificationTimes) {
  TempDir dir;
  make_file(dir, "old", 1'000'000'000);
  make_file(dir, "new", 1'000'000'001);
  make_file(dir, "twin", 1'000'000'001);
  run_cases(dir, {
                     {"older", {"old", "new"}, "", 0},
                     {"newer by one second", {"new", "old"}, "", 1},
                     {"same time", {"new", "twin"}, "", 0},
                     {"same name twice", {"old", "old"}, "", 0},
                     {"file2 missing", {"old", "gone"}, "", 1},
                     {"trailing blanks and CR left out", {"new  ", "old\r"}, "", 1},
                     {"inner path kept", {"./new", dir.file("old")}, "", 1},
                 });
}

TEST(Agecheck, Errors) {
  TempDir dir;
  make_file(dir, "here", 1'000'000'000);
  // A name part longer than the system allows: the existence question fails.
  const std::string overlong(256, 'n');
  run_cases(dir,
            {
                {"no arguments", {}, kUsage, 2},
                {"one argument", {"here"}, kUsage, 2},
                {"three arguments", {"here", "here", "here"}, kUsage, 2},
                {"file1 missing", {"gone", "here"}, " *** agecheck: gone does not exist\n", 2},
                {"both missing", {"gone  ", "lost"}, " *** agecheck: gone does not exist\n", 2},
                {"file1 blanks only", {"   ", "here"}, kBlank, 2},
                {"file1 of 256 blanks and one more character, which does not fit",
                 {std::string(256, ' ') + "x", "y"},
                 " *** agecheck: file specification longer than 256 characters\n",
                 2},
                {"file1 missing, named without its trailing blanks and CR",
                 {"no such file \r", "y"},
                 " *** agecheck: no such file does not exist\n",
                 2},
                {"file2 empty", {"here", ""}, kBlank, 2},
                {"file2 blank, file1 missing", {"gone", " \t"}, kBlank, 2},
                {"file1 cannot be looked for", {overlong, "here"}, kCrashed, 2},
                {"file2 cannot be looked for", {"here", overlong}, kCrashed, 2},
            });
}

// A name fills at most 256 characters; a longer one is refused rather
// than cut into the name of another file.
TEST(Agecheck, NamesLongerThan256CharactersAreRefused) {
  TempDir dir;
  make_file(dir, "here", 1'000'000'000);
  std::string name;
  while (name.size() < 252) name += "./";
  name += "here";
  ASSERT_EQ(name.size(), 256u);
  RunResult r = agecheck(dir, {name, "gone"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 1);
  for (const auto& args : {std::vector<std::string>{name + "-not-seen", "gone"},
                           std::vector<std::string>{"here", name + "x"}}) {
    r = agecheck(dir, args);
    EXPECT_EQ(r.out, " *** agecheck: file specification longer than 256 characters\n");
    EXPECT_EQ(r.exit_code, 2);
  }
}

}  // namespace
