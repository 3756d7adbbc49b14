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

class PreviewPosixTest : public FolderTest {
 protected:
  // A page that shows img1.gif, listed with the new jpeg img1.jpg, which
  // each test puts in the folder in its own form.
  void write_one_image_document() {
    write("picswap.ind", "*\n/\nimg1.jpg\n\n\nnode1.html\n");
    write("images.pl",
          "# images\n\n$key = q/one/;\n$cached_env_img{$key} = q|<IMG\n "
          "SRC=\"|.\"$dir\".q|img1.gif\"\n"
          " ALT=\"one\">|;\n\n1;\n");
    write("node1.html", "\n SRC=\"img1.gif\"\n");
    write("img1.gif", "GIF89a\x01");
  }
};

TEST_F(PreviewPosixTest, FifoOfAJpegNameIsNotFound) {
  write_one_image_document();
  ASSERT_EQ(::mkfifo(path("img1.jpg").c_str(), 0600), 0);
  output_of([&] { preview_run(run().dialogue); });
  ASSERT_EQ(exit_code_, -1);
  const std::string page = file("picswap-preview.html");
  EXPECT_NE(page.find("img1.jpg: <span class=\"none\">not found in the folder</span>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<img src=\"img1.jpg\""), std::string::npos);
}

// For the life of the object, a test run by root acts as the user
// nobody, for whom permissions hold (root reads every file); the test's
// folder is opened to that user. For any other user it changes nothing.
class AsAUserWhomPermissionsBind {
 public:
  explicit AsAUserWhomPermissionsBind(const std::string& folder) {
    if (::geteuid() != 0) return;
    EXPECT_EQ(::chmod(folder.c_str(), 0777), 0);
    dropped_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    EXPECT_TRUE(dropped_) << "could not act as the user nobody";
  }
  ~AsAUserWhomPermissionsBind() {
    if (!dropped_) return;
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(0), 0);
  }
  AsAUserWhomPermissionsBind(const AsAUserWhomPermissionsBind&) = delete;
  AsAUserWhomPermissionsBind& operator=(const AsAUserWhomPermissionsBind&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool dropped_ = false;
};

// The page and the screen say why, and the exit code tells a page
// written with such an image.
TEST_F(PreviewPosixTest, JpegThatMayNotBeReadCannotBeRead) {
  write_one_image_document();
  write("img1.jpg", "GIF89a\x01");
  ASSERT_EQ(::chmod(path("img1.jpg").c_str(), 0), 0);
  int code = -1;
  std::string screen;
  {
    const AsAUserWhomPermissionsBind user(path(""));
    screen = output_of([&] { code = preview_run(run().dialogue); });
  }
  EXPECT_EQ(code, kUnreadableImage);
  EXPECT_EQ(screen, "picswap: img1.jpg cannot be read: Permission denied\n");
  const std::string page = file("picswap-preview.html");
  EXPECT_NE(page.find("img1.jpg: <span class=\"none\">cannot be read: Permission denied</span>"),
            std::string::npos)
      << page;
}

}  // namespace
}  // namespace picswap
