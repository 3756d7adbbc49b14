// SPDX-License-Identifier: MIT
#include "programs/picswap/scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/channels.h"
#include "common/output.h"
#include "common/program_exit.h"
#include "tests/support/picswap_folder.h"
#include "tests/support/platform.h"

namespace picswap {
namespace {

// Each test works in a fresh folder of its own, where the scripts are made.
class ScriptsTest : public FolderTest {
 protected:
  // The names in the test's folder, sorted.
  std::vector<std::string> names_here() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path("."))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The batch script's text with each line feed as the build ends its
// lines (kBatchLineEnd).
std::string batch_text(std::string_view lines) {
  std::string text;
  for (const char ch : lines) {
    if (ch == '\n') {
      text += kBatchLineEnd;
    } else {
      text += ch;
    }
  }
  return text;
}

// CR LF in the Windows build, for cmd; a line feed everywhere else. The
// csh script has line feeds on every platform.
TEST(BatchLineEnd, CrLfOnlyInTheWindowsBuild) {
  EXPECT_EQ(kBatchLineEnd, testsupport::kWindows ? "\r\n" : "\n");
}

JpegEntry entry(std::string_view name, int32_t prefix, int32_t list, int32_t sta, int32_t chg) {
  JpegEntry e{};
  e.jpgnam.fill(' ');
  std::copy(name.begin(), name.end(), e.jpgnam.begin());
  e.jpglen = static_cast<int32_t>(name.size());
  e.jpgpre = prefix;
  e.jpglst = list;
  e.jpgsta = sta;
  e.jpgchg = chg;
  return e;
}

TEST_F(ScriptsTest, EveryEventInStepInBothScripts) {
  Scripts scripts(run().channels);
  scripts_declined(run().channels, entry("a-b9.jpg", 3, kNewList, kDeclined, 0));
  scripts_page(run().channels, "index.html");
  scripts_saved(run().channels, entry("fig05.jpg", 4, kSavedList, 12, 2));  // moved, new number
  scripts_saved(run().channels, entry("x+1.jpg", 2, kSavedList, 4, 0));     // found, shown nowhere
  scripts_saved(run().channels, entry("a0b12.jpg", 3, kSavedList, 12, 1));  // same number kept
  scripts.end();

  EXPECT_EQ(
      file("picswap2.bat"),
      batch_text(
          "@echo off\n"
          "del a-b9.jpg\n"
          "if exist a-b9.jpg goto perr\n"
          "move /y index.newh index.html\n"
          "if exist index.newh goto perr\n"
          "move savjpegs\\fig05.jpg .\\fig012.jpg\n"
          "if not exist fig012.jpg goto perr\n"
          "move savjpegs\\fig05.jpd .\\fig012.jpd\n"
          "if not exist fig012.jpd goto perr\n"
          "del savjpegs\\x+1.jpg\n"
          "if exist savjpegs\\x+1.jpg goto perr\n"
          "del savjpegs\\x+1.jpd\n"
          "if exist savjpegs\\x+1.jpd goto perr\n"
          "move savjpegs\\a0b12.jpg .\\a0b12.jpg\n"
          "if not exist a0b12.jpg goto perr\n"
          "move savjpegs\\a0b12.jpd .\\a0b12.jpd\n"
          "if not exist a0b12.jpd goto perr\n"
          "call C:\\kvxsup\\var\\deldir.bat savjpegs\n"
          "if exist savjpegs\\* goto perr\n"
          "goto end\n"
          ":perr\n"
          "echo *** picswap2: an unexplained error occurred.  Check disk and file attributes.\n"
          ":end\n"));
  const std::string csh = file("picswap2");
  EXPECT_EQ(csh.find('\r'), std::string::npos);
  EXPECT_EQ(file("picswap2"),
            "#!/bin/csh -f\n"
            "rm a-b9.jpg\n"
            "if (-f a-b9.jpg) goto perr\n"
            "mv index.newh index.html\n"
            "if (-f index.newh) goto perr\n"
            "mv savjpegs/fig05.jpg ./fig012.jpg\n"
            "if !(-f fig012.jpg) goto perr\n"
            "mv savjpegs/fig05.jpd ./fig012.jpd\n"
            "if !(-f fig012.jpd) goto perr\n"
            "rm savjpegs/x+1.jpg\n"
            "if (-f savjpegs/x+1.jpg) goto perr\n"
            "rm savjpegs/x+1.jpd\n"
            "if (-f savjpegs/x+1.jpd) goto perr\n"
            "mv savjpegs/a0b12.jpg ./a0b12.jpg\n"
            "if !(-f a0b12.jpg) goto perr\n"
            "mv savjpegs/a0b12.jpd ./a0b12.jpd\n"
            "if !(-f a0b12.jpd) goto perr\n"
            "rm -r savjpegs\n"
            "if (-d savjpegs) goto perr\n"
            "goto end\n"
            "perr:\n"
            "echo '*** picswap2: an unexplained error occurred.  Check disk and file attributes.'\n"
            "end:\n");
}

// The emitter writes from a run's table: the declined new jpegs' lines
// (never an accepted or a saved jpeg's), then at the end the changed
// pages' lines in their order and every saved jpeg's lines in table
// order, moved when its image was shown, deleted otherwise.
TEST_F(ScriptsTest, LinesOfATableInTheOrderOfTheEvents) {
  add_jpeg("img1.jpg", kNewList, kDeclined);
  add_jpeg("img2.jpg", kNewList, 2).jpgchg = 3;  // accepted and shown
  add_jpeg("img4.jpg", kNewList, kDeclined);
  add_jpeg("img3.jpg", kSavedList, 7, "/s/").jpgchg = 1;
  add_jpeg("fig1.jpg", kSavedList, kNoGifYet, "/f/");
  Scripts scripts(run().channels);
  scripts.declined(run().table);
  scripts.finish(run().table, {"node2.html", "node1.html"});
  EXPECT_EQ(file("picswap2"),
            "#!/bin/csh -f\n"
            "rm img1.jpg\n"
            "if (-f img1.jpg) goto perr\n"
            "rm img4.jpg\n"
            "if (-f img4.jpg) goto perr\n"
            "mv node2.newh node2.html\n"
            "if (-f node2.newh) goto perr\n"
            "mv node1.newh node1.html\n"
            "if (-f node1.newh) goto perr\n"
            "mv savjpegs/img3.jpg ./img7.jpg\n"
            "if !(-f img7.jpg) goto perr\n"
            "mv savjpegs/img3.jpd ./img7.jpd\n"
            "if !(-f img7.jpd) goto perr\n"
            "rm savjpegs/fig1.jpg\n"
            "if (-f savjpegs/fig1.jpg) goto perr\n"
            "rm savjpegs/fig1.jpd\n"
            "if (-f savjpegs/fig1.jpd) goto perr\n"
            "rm -r savjpegs\n"
            "if (-d savjpegs) goto perr\n"
            "goto end\n"
            "perr:\n"
            "echo '*** picswap2: an unexplained error occurred.  Check disk and file attributes.'\n"
            "end:\n");
  EXPECT_EQ(file("picswap2.bat"),
            batch_text("@echo off\n"
                       "del img1.jpg\n"
                       "if exist img1.jpg goto perr\n"
                       "del img4.jpg\n"
                       "if exist img4.jpg goto perr\n"
                       "move /y node2.newh node2.html\n"
                       "if exist node2.newh goto perr\n"
                       "move /y node1.newh node1.html\n"
                       "if exist node1.newh goto perr\n"
                       "move savjpegs\\img3.jpg .\\img7.jpg\n"
                       "if not exist img7.jpg goto perr\n"
                       "move savjpegs\\img3.jpd .\\img7.jpd\n"
                       "if not exist img7.jpd goto perr\n"
                       "del savjpegs\\fig1.jpg\n"
                       "if exist savjpegs\\fig1.jpg goto perr\n"
                       "del savjpegs\\fig1.jpd\n"
                       "if exist savjpegs\\fig1.jpd goto perr\n"
                       "call C:\\kvxsup\\var\\deldir.bat savjpegs\n"
                       "if exist savjpegs\\* goto perr\n"
                       "goto end\n"
                       ":perr\n"
                       "echo *** picswap2: an unexplained error occurred.  Check disk and file "
                       "attributes.\n"
                       ":end\n"));
}

// The old scripts go when the run starts; the new ones stay under
// temporary names until the end puts them in place, and a run that ends
// on the way leaves neither a script nor a temporary file.
TEST_F(ScriptsTest, ScriptsAppearOnlyWhenComplete) {
  write("picswap2", "old text that must go\n");
  write("picswap2.bat", "old text that must go\n");
  {
    Scripts scripts(run().channels);
    EXPECT_FALSE(exists("picswap2"));
    EXPECT_FALSE(exists("picswap2.bat"));
    EXPECT_EQ(names_here().size(), 2u);  // the two temporary files
    scripts.end();
  }
  EXPECT_EQ(names_here(), (std::vector<std::string>{"picswap2", "picswap2.bat"}));
  EXPECT_EQ(file("picswap2").substr(0, 14), "#!/bin/csh -f\n");
  EXPECT_TRUE(file("picswap2").ends_with("\nend:\n"));

  {
    Scripts scripts(run().channels);
    scripts_page(run().channels, "node2.html");
  }
  EXPECT_EQ(names_here(), std::vector<std::string>{});
}

TEST_F(ScriptsTest, AFailedWriteEndsTheRunAndLeavesNoScript) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  {
    Scripts scripts(run().channels);
    // The csh script's lines cannot be written: the batch lines went out first.
    ASSERT_TRUE(run().channels.attach(kCshChannel, full, "/dev/full"));
    EXPECT_EQ(output_of([] { scripts_page(run().channels, "node2.html"); }),
              "\a*** picswap: Unable to write to file?! Check disk!\n");
    EXPECT_EQ(exit_code_, 1);
  }
  EXPECT_EQ(names_here(), std::vector<std::string>{});
}

// A saved jpeg whose number makes a name Windows keeps for a device when
// it comes back (com12.jpg as com3.jpg) ends the run before any line.
TEST_F(ScriptsTest, ASavedJpegComingBackAsADeviceNameEndsTheRun) {
  {
    Scripts scripts(run().channels);
    EXPECT_EQ(
        output_of([] { scripts_saved(run().channels, entry("com12.jpg", 3, kSavedList, 3, 1)); }),
        "\a*** picswap: unsafe file name \"com3.jpg\" in picswap.ind!\n");
    EXPECT_EQ(exit_code_, 1);
  }
  EXPECT_EQ(names_here(), std::vector<std::string>{});
}

}  // namespace
}  // namespace picswap
