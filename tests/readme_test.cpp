// SPDX-License-Identifier: MIT
// The README's blocks run exactly as it prints them, as a newcomer runs
// them on a fresh clone: the source tree is copied without any build
// folder, HOME is a fresh folder, and each line is read from README.md
// and run through the shell (tests/support/readme.h). The quick start
// builds retext and runs it on the example; the tour's set-up builds and
// installs the suite and puts it on the path, and every block of the tour,
// the preview steps included, runs on what it installed.

#include "tests/support/readme.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::ReadmeBlock;
using testsupport::RunResult;
using testsupport::ShellSession;
using testsupport::TempDir;

const std::string kSource = std::string(TESTS_DIR) + "/..";
constexpr int kBuildSeconds = 1200;

// What a fresh clone holds: the source tree without what builds and
// editors leave at its top.
void fresh_copy(const std::string& to) {
  fs::create_directory(to);
  for (const fs::directory_entry& e : fs::directory_iterator(kSource)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("build", 0) == 0 || name == ".git" || name == ".cache" ||
        name == "compile_commands.json")
      continue;
    fs::copy(e.path(), to + "/" + name,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
}

std::string tail(const std::string& text) {
  return text.size() > 4000 ? "..." + text.substr(text.size() - 4000) : text;
}

// Runs a line that builds: its output is not shown in the README, only
// its success counts.
void run_setup_line(ShellSession& sh, const std::string& line) {
  const RunResult r = sh.run(line, "", kBuildSeconds);
  ASSERT_EQ(r.exit_code, 0) << line << "\n" << tail(r.out + r.err);
}

class Readme : public ::testing::Test {
 protected:
  void SetUp() override { fresh_copy(source()); }
  std::string source() const { return top_.path() + "/kvx"; }
  ShellSession shell() const { return ShellSession(home_.path(), source(), std::getenv("PATH")); }

  TempDir top_, home_;
};

TEST_F(Readme, QuickStartRunsAsPrinted) {
  const std::vector<ReadmeBlock> blocks = testsupport::readme_blocks_under("## Quick start");
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_EQ(blocks[0].setup.size(), 1u);
  ShellSession sh = shell();
  const RunResult r = sh.run(blocks[0].setup[0], "", kBuildSeconds);
  ASSERT_EQ(r.exit_code, 0) << tail(r.out + r.err);
  // The last lines are retext's summary, and the page is the example's.
  const std::string summary = r.out.substr(r.out.rfind("retext: Total strings found:"));
  EXPECT_NE(summary.find("\n        Total strings changed:"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\n        Unchanged strings:"), std::string::npos) << summary;
  EXPECT_EQ(read_file(source() + "/build/page.html"),
            read_file(kSource + "/tests/fixtures/page.expected.html"));
}

// The test command is not run here (it runs this test), but CI runs the
// same line after the same install: they cannot drift apart.
TEST_F(Readme, TestCommandIsTheOneCiRuns) {
  const std::vector<ReadmeBlock> blocks = testsupport::readme_blocks_under("## Quick start");
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_EQ(blocks[1].setup.size(), 1u);
  const std::string command = blocks[1].setup[0];
  const std::string install = "tools/install-deps && ";
  ASSERT_EQ(command.rfind(install, 0), 0u) << command;
  const std::string ci = read_file(kSource + "/.ci/run");
  EXPECT_NE(ci.find("\ntools/install-deps tests ci\n"), std::string::npos);
  std::string line(1, '\n');
  line.append(command, install.size()).push_back('\n');
  EXPECT_NE(ci.find(line), std::string::npos) << ".ci/run does not run the README's test command";
}

TEST_F(Readme, TourRunsAsPrinted) {
  SUITE_NEED(std::system("command -v csh >/dev/null 2>&1") == 0,
             "a csh on the path (the tcsh package) for the tour's move script");
  const std::vector<ReadmeBlock> blocks = testsupport::readme_blocks_under("## Tour");
  ASSERT_EQ(testsupport::block_names(blocks), testsupport::kTourBlocks);
  testsupport::KeyQueues keys = testsupport::tour_keys();
  ShellSession sh = shell();

  const ReadmeBlock& setup = testsupport::readme_block(blocks, "");
  ASSERT_TRUE(setup.commands.empty());
  for (const std::string& line : setup.setup) {
    run_setup_line(sh, line);
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(sh.folder(), home_.path() + "/tour");
  // The programs that the tour runs are the ones the set-up installed.
  const RunResult which =
      sh.run("for p in retext picswap runhead choose agecheck sayit; do command -v $p; done");
  std::string installed;
  for (const char* p : {"retext", "picswap", "runhead", "choose", "agecheck", "sayit"})
    installed += source() + "/build-tour/kvx/bin/" + p + "\n";
  EXPECT_EQ(which.out, installed);
  // Their manual pages came along.
  EXPECT_TRUE(fs::exists(source() + "/build-tour/kvx/share/man/man5/retext.5.gz"));

  for (const ReadmeBlock& b : blocks) {
    if (b.name.empty()) continue;
    if (!b.setup.empty()) {
      // "From the top of the source tree, with the programs on the path".
      sh.change_folder(source());
      for (const std::string& line : b.setup) run_setup_line(sh, line);
    }
    testsupport::play_block(sh, b, keys);
  }
  for (const auto& [line, left] : keys) EXPECT_TRUE(left.empty()) << line << " was not played";
}

}  // namespace
