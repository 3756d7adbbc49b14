// SPDX-License-Identifier: MIT
// The tour of the README, played with the programs of this build: its
// blocks are read from README.md (tests/support/readme.h), the example
// document in examples/document is copied to a fresh folder, and every
// command line of the tour is run there through the shell, with the built
// programs first on the path and the keys piped in. What a terminal shows
// of each command's output is compared with the lines that the README
// shows under it, and the files that the steps leave are checked. The
// README's own set-up (build and install) is run by readme_test.cpp.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/csh.h"
#include "tests/support/needs.h"
#include "tests/support/readme.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::ReadmeBlock;
using testsupport::ReadmeCommand;
using testsupport::RunResult;
using testsupport::ShellSession;
using testsupport::TempDir;

const std::string kSource = std::string(TESTS_DIR) + "/..";
const std::string kExample = kSource + "/examples/document";
const std::string kConverterBirds = kSource + "/examples/converter/birds";

// The example text with the gif of each stem, where it follows ` SRC="` at
// the start of a line, put as the jpeg of that stem.
std::string swapped(std::string text, const std::vector<std::string>& stems) {
  for (const std::string& stem : stems) {
    const std::string gif = "\n SRC=\"" + stem + ".gif\"";
    const size_t at = text.find(gif);
    if (at != std::string::npos) text.replace(at, gif.size(), "\n SRC=\"" + stem + ".jpg\"");
  }
  return text;
}

std::string example(const std::string& name) { return read_file(kExample + "/" + name); }

class Tour : public ::testing::Test {
 protected:
  void SetUp() override {
    csh_ = testsupport::find_csh();
    SUITE_NEED(!csh_.empty(), "a csh (the tcsh package) to run the move script");
    // The programs under the names the tour calls them by, as an install
    // puts them on the path.
    fs::create_directory(bin_.path() + "/bin");
    const std::pair<const char*, const char*> programs[] = {
        {"retext", RETEXT_BIN}, {"picswap", PICSWAP_BIN},   {"runhead", RUNHEAD_BIN},
        {"choose", CHOOSE_BIN}, {"agecheck", AGECHECK_BIN}, {"sayit", SAYIT_BIN},
        {"csh", csh_.c_str()}};
    for (const auto& [name, path] : programs) {
      if (*path != '\0') fs::create_symlink(path, bin_.path() + "/bin/" + name);
    }
    blocks_ = testsupport::readme_blocks_under("## Tour");
    ASSERT_EQ(testsupport::block_names(blocks_), testsupport::kTourBlocks)
        << "README.md's tour has other blocks than this test knows";
  }

  const ReadmeBlock& block(const std::string& name) const {
    return testsupport::readme_block(blocks_, name);
  }
  std::string tour() const { return home_.path() + "/tour"; }
  std::string birds() const { return home_.path() + "/birds"; }
  std::string file(const std::string& name) const { return read_file(tour() + "/" + name); }
  bool has(const std::string& name) const { return fs::exists(tour() + "/" + name); }

  // The shell of the tour: the built programs first on the path, in the
  // source tree, as the set-up leaves a user before its copy.
  ShellSession shell() const {
    return ShellSession(home_.path(), kSource, bin_.path() + "/bin:" + std::getenv("PATH"));
  }

  // The set-up lines that copy the example and change to it; the build and
  // install lines are left to readme_test.cpp, this build's programs
  // standing in for what they install.
  void copy_lines(ShellSession& sh, const ReadmeBlock& b) {
    for (const std::string& line : b.setup) {
      if (line.rfind("cmake ", 0) == 0) continue;
      const RunResult r = sh.run(line);
      ASSERT_EQ(r.exit_code, 0) << line << "\n" << r.out << r.err;
    }
  }

  void play(ShellSession& sh, const ReadmeBlock& b) { testsupport::play_block(sh, b, keys_); }

  testsupport::KeyQueues keys_ = testsupport::tour_keys();
  std::vector<ReadmeBlock> blocks_;

 private:
  std::string csh_;
  TempDir bin_, home_;
};

// The tour from its start to its end, each step's files checked after it.
TEST_F(Tour, PlaysEveryStepAsTheReadmeShowsIt) {
  ShellSession sh = shell();
  copy_lines(sh, block(""));
  ASSERT_EQ(sh.folder(), tour());

  play(sh, block("picswap."));
  // y kept img1.jpg, n had its script delete img2.jpg, and the wren saved as
  // img3.jpg took the number of the gif whose record has its description.
  EXPECT_EQ(file("img1.jpg"), example("img1.jpg"));
  EXPECT_EQ(file("img1.jpd"), "/robin/;\n|<IMG\n ALT=\"A robin on the fence\">|;\n");
  EXPECT_FALSE(has("img2.jpg"));
  EXPECT_EQ(file("img4.jpg"), example("savjpegs/img3.jpg"));
  EXPECT_EQ(file("img4.jpd"), example("savjpegs/img3.jpd"));
  EXPECT_FALSE(has("savjpegs"));
  EXPECT_FALSE(has("node2.newh"));
  EXPECT_FALSE(has("node3.newh"));
  EXPECT_EQ(file("node1.html"), example("node1.html"));
  EXPECT_EQ(file("node2.html"), swapped(example("node2.html"), {"img1"}));
  EXPECT_EQ(file("node3.html"), swapped(example("node3.html"), {"img4"}));
  for (const char* gif : {"img1.gif", "img2.gif", "img3.gif", "img4.gif", "img5.gif", "Timg5.gif"})
    EXPECT_EQ(file(gif), example(gif)) << gif;

  play(sh, block("choose"));
  play(sh, block("runhead"));
  play(sh, block("agecheck"));
  play(sh, block("retext"));
  std::string page = swapped(example("node2.html"), {"img1"});
  const std::string old_title = "<TITLE>Birds &amp; Berries</TITLE>";
  page.replace(page.find(old_title), old_title.size(), "<TITLE>Robins and blackbirds</TITLE>");
  EXPECT_EQ(file("node2.html"), page);
  play(sh, block("sayit"));
  EXPECT_EQ(keys_.at("runhead").size(), 0u) << "a runhead step of the README is missing";
  EXPECT_EQ(keys_.at("picswap").size(), 1u) << "a picswap step of the README is missing";
}

TEST_F(Tour, PicswapOnADocumentOfTheConverter) {
  keys_.at("picswap").erase(keys_.at("picswap").begin());  // the tour's first picswap
  ShellSession sh = shell();
  const ReadmeBlock& b = block("picswap on a document of a current converter.");
  copy_lines(sh, b);
  ASSERT_EQ(sh.folder(), birds());
  play(sh, b);
  EXPECT_EQ(keys_.at("picswap").size(), 0u);
  EXPECT_FALSE(fs::exists(birds() + "/node1.newh"));
  EXPECT_EQ(read_file(birds() + "/node2.html"), read_file(kConverterBirds + "/node2.html"));
  // The jpeg that both pages show now is the README's robin.
  EXPECT_EQ(read_file(birds() + "/img1.jpg"), read_file(kSource + "/examples/converter/robin.jpg"));
}

}  // namespace
