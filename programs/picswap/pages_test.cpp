#include "programs/picswap/pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/channels.h"
#include "common/output.h"
#include "common/program_exit.h"
#include "console/lib0.h"
#include "engine/getsub.h"
#include "engine/intio.h"
#include "engine/io.h"
#include "programs/picswap/scripts.h"
#include "tests/support/run.h"

namespace picswap {
namespace {

Run run;

// Rewrites pages in a temporary folder: picswap.ind holds only the page
// list and is open on its channel, the scripts are started.
class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::libini(kConsoleChannel);
    suite::channel_close_all();
    engine::getsub_reset_for_testing();
    engine::inibuf();
    char* cwd = getcwd(nullptr, 0);
    old_cwd_ = cwd;
    free(cwd);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    run.table.count = 0;
    run.table.jpgend[0] = 0;
    scripts_start();
  }
  void TearDown() override {
    suite::channel_close_all();
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
  }

  // A table entry after the image list was read: sta is the gif number
  // it replaces, or kDeclined / kNoGifYet.
  JpegEntry& add_jpeg(const std::string& name, int32_t sta) {
    JpegTable& t = run.table;
    const int32_t i = ++t.count;
    JpegEntry& e = t.entry[i];
    e.jpgnam.fill(' ');
    std::copy(name.begin(), name.end(), e.jpgnam.begin());
    e.jpglen = static_cast<int32_t>(name.size());
    e.jpgpre = static_cast<int32_t>(name.find_first_of("123456789"));
    e.jpgnum = std::stoi(name.substr(e.jpgpre));
    e.jpglst = kNewList;
    e.jpgsta = sta;
    e.jpgchg = 0;
    t.jpgend[i] = t.jpgend[i - 1];
    return e;
  }

  void page(const std::string& name, const std::string& text) {
    testsupport::write_file(dir_.file(name), text);
  }

  // Rewrites the pages of the list; returns the output, with exit_code_
  // set when the run ended.
  std::string rewrite(const std::string& page_list) {
    testsupport::write_file(dir_.file("picswap.ind"), page_list);
    engine::openru("picswap.ind", kControlChannel);
    suite::CaptureOutputForTesting capture;
    exit_code_ = -1;
    try {
      rewrite_pages(run);
    } catch (const suite::ProgramExit& e) {
      exit_code_ = e.code;
    }
    return capture.text();
  }

  std::string file(const std::string& name) { return testsupport::read_file(dir_.file(name)); }
  bool exists(const std::string& name) { return testsupport::file_exists(dir_.file(name)); }

  testsupport::TempDir dir_;
  std::string old_cwd_;
  int32_t exit_code_ = -1;
};

// Matched jpegs' gif names are replaced where they follow a line feed and
// ` SRC="`; a page that shows no matched gif is left alone. The list may
// end at the end of the file.
TEST_F(PagesTest, ChangedPagesWrittenWithTheirScriptLines) {
  JpegEntry& img2 = add_jpeg("img2.jpg", 2);
  JpegEntry& saved = add_jpeg("img3.jpg", 7);  // a saved jpeg that took img7.gif
  JpegEntry& declined = add_jpeg("img5.jpg", kDeclined);
  JpegEntry& unmatched = add_jpeg("fig1.jpg", kNoGifYet);
  const std::string node1 =
      "<P>\n SRC=\"img2.gif\" ALT=\"img2.gif\">\r\n<IMG SRC=\"img7.gif\">\n"
      "<IMG\n SRC=\"img7.gif\"\n SRC=\"img5.gif\"\n SRC=\"fig1.gif\"\n SRC=\"img2.gif\"";
  page("node1.html", node1);
  page("node2.html", "<IMG SRC=\"img2.gif\">\n SRC=\"img5.gif\"\n ALT=\"\" SRC=\"img7.gif\"\n");
  page("node3.html", "\n SRC=\"img7.gif\"\n");

  EXPECT_EQ(rewrite("node1.html\nnode2.html\nnode3.html"), "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(file("node1.newh"),
            "<P>\n SRC=\"img2.jpg\" ALT=\"img2.gif\">\r\n<IMG SRC=\"img7.gif\">\n"
            "<IMG\n SRC=\"img7.jpg\"\n SRC=\"img5.gif\"\n SRC=\"fig1.gif\"\n SRC=\"img2.jpg\"");
  EXPECT_EQ(file("node1.html"), node1);
  EXPECT_FALSE(exists("node2.newh"));
  EXPECT_EQ(file("node3.newh"), "\n SRC=\"img7.jpg\"\n");
  EXPECT_EQ(img2.jpgchg, 2);
  EXPECT_EQ(saved.jpgchg, 2);
  EXPECT_EQ(declined.jpgchg, 0);
  EXPECT_EQ(unmatched.jpgchg, 0);
  EXPECT_EQ(file("picswap2.bat"),
            "@echo off\nmove /y node1.newh node1.html\nif exist node1.newh goto perr\n"
            "move /y node3.newh node3.html\nif exist node3.newh goto perr\n");
  EXPECT_EQ(file("picswap2"),
            "#!/bin/csh -f\nmv node1.newh node1.html\nif (-f node1.newh) goto perr\n"
            "mv node3.newh node3.html\nif (-f node3.newh) goto perr\n");
}

// A page is named through its first ".html"; lines without one, or with
// it at their start, are skipped, and a blank line ends the list.
TEST_F(PagesTest, PageNamesFromTheList) {
  add_jpeg("img2.jpg", 2);
  page("node1.html", "\n SRC=\"img2.gif\"\n");
  page("node2.html", "\n SRC=\"img2.gif\"\n");
  EXPECT_EQ(rewrite("node1.html.bak\nnode2.htm\n.html\nnode2.html.htmlx\n   \nnode9.html\n"), "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(file("node1.newh"), "\n SRC=\"img2.jpg\"\n");
  EXPECT_EQ(file("node2.newh"), "\n SRC=\"img2.jpg\"\n");
  EXPECT_EQ(file("picswap2"),
            "#!/bin/csh -f\nmv node1.newh node1.html\nif (-f node1.newh) goto perr\n"
            "mv node2.newh node2.html\nif (-f node2.newh) goto perr\n");
}

TEST_F(PagesTest, PagesThatEndTheRun) {
  struct Case {
    std::string list;
    std::string message;
  };
  const Case cases[] = {
      {"node1.html\na;rm.html\n",
       "\a*** picswap: unsafe file name \"a;rm.html\" in picswap.ind!\n"},
      {"node1.html\n../x.html\n",
       "\a*** picswap: unsafe file name \"../x.html\" in picswap.ind!\n"},
      {"node1.html\nnode9.html\n", "\a*** File not found: node9.html.\n"},
  };
  add_jpeg("img2.jpg", 2);
  page("node1.html", "\n SRC=\"img2.gif\"\n");
  for (const Case& c : cases) {
    scripts_start();  // the previous case's end closed them
    unlink(dir_.file("node1.newh").c_str());
    EXPECT_EQ(rewrite(c.list), c.message) << c.list;
    EXPECT_EQ(exit_code_, 1) << c.list;
    // The page before it was done in full.
    EXPECT_EQ(file("node1.newh"), "\n SRC=\"img2.jpg\"\n") << c.list;
  }
}

}  // namespace
}  // namespace picswap
