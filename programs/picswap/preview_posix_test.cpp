// SPDX-License-Identifier: MIT
// The preview on a POSIX system: a FIFO under a jpeg's name is not opened,
// which would wait for a writer, and is shown as not found; a jpeg the
// user may not read is shown as one that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "programs/picswap/preview.h"
#include "tests/support/picswap_folder.h"

namespace picswap {
namespace {

using PreviewPosixTest = FolderTest;

TEST_F(PreviewPosixTest, FifoOfAJpegNameIsNotFound) {
  write("picswap.ind", "*\n/\nimg1.jpg\n\n\nnode1.html\n");
  write(
      "images.pl",
      "# images\n\n$key = q/one/;\n$cached_env_img{$key} = q|<IMG\n SRC=\"|.\"$dir\".q|img1.gif\"\n"
      " ALT=\"one\">|;\n\n1;\n");
  write("node1.html", "\n SRC=\"img1.gif\"\n");
  write("img1.gif", "GIF89a\x01");
  ASSERT_EQ(::mkfifo(path("img1.jpg").c_str(), 0600), 0);
  output_of([] { preview_run(); });
  ASSERT_EQ(exit_code_, -1);
  const std::string page = file("picswap-preview.html");
  EXPECT_NE(page.find("img1.jpg: <span class=\"none\">not found in the folder</span>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<img src=\"img1.jpg\""), std::string::npos);
}

// Where permissions hold (not for root): the page and the screen say why,
// and the exit code tells a page written with such an image.
TEST_F(PreviewPosixTest, JpegThatMayNotBeReadCannotBeRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  write("picswap.ind", "*\n/\nimg1.jpg\n\n\nnode1.html\n");
  write(
      "images.pl",
      "# images\n\n$key = q/one/;\n$cached_env_img{$key} = q|<IMG\n SRC=\"|.\"$dir\".q|img1.gif\"\n"
      " ALT=\"one\">|;\n\n1;\n");
  write("node1.html", "\n SRC=\"img1.gif\"\n");
  write("img1.gif", "GIF89a\x01");
  write("img1.jpg", "GIF89a\x01");
  ASSERT_EQ(::chmod(path("img1.jpg").c_str(), 0), 0);
  int code = -1;
  const std::string screen = output_of([&code] { code = preview_run(); });
  EXPECT_EQ(code, kUnreadableImage);
  EXPECT_EQ(screen, "picswap: img1.jpg cannot be read: Permission denied\n");
  const std::string page = file("picswap-preview.html");
  EXPECT_NE(page.find("img1.jpg: <span class=\"none\">cannot be read: Permission denied</span>"),
            std::string::npos)
      << page;
}

}  // namespace
}  // namespace picswap
