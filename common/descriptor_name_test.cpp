// SPDX-License-Identifier: MIT
#include "common/descriptor_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/run.h"

namespace suite {
namespace {

using testsupport::TempDir;
using testsupport::write_file;

// Checks descriptor_named against one descriptor known to be open and one number known to be
// closed. SetUp prepares both, and the tests reach them by direct names and through symbolic links
// made in a temporary folder. Both parts of the answer matter: whether the name lies in a
// descriptor folder, and which open descriptor it gives.
class DescriptorNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fd_ = ::open(dir_.file("sink").c_str(), O_WRONLY | O_CREAT, 0600);
    // Above the standard streams, so that fd_ cannot be confused with the 1 and 2 expected for
    // /dev/stdout and /dev/stderr.
    ASSERT_GE(fd_, 3);
    // A number certainly not open: one above a descriptor just closed.
    closed_ = ::dup(fd_);
    ASSERT_GE(closed_, 0);
    ::close(closed_);
  }
  void TearDown() override { ::close(fd_); }

  // The target is stored as written and need not exist, so links can be made in any order, dangle
  // or form a loop.
  void link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), dir_.file(name).c_str()), 0);
  }

  TempDir dir_;
  int fd_ = -1;
  int closed_ = -1;
};

TEST_F(DescriptorNameTest, NamesOfOpenDescriptorsAtAnyDepthOfLinks) {
  const std::string n = std::to_string(fd_);
  link("/dev/stdout", "to_stdout");
  link("/proc/self/fd/" + n, "to_proc");
  link("to_fd", "to_link");  // relative, read from the link's folder
  link("/dev/fd/" + n, "to_fd");
  struct Case {
    std::string name;
    int fd;
  };
  const Case cases[] = {
      {"/dev/stdout", 1},          {"/dev/stderr", 2},          {"/dev/fd/" + n, fd_},
      {"/proc/self/fd/" + n, fd_}, {"/dev/fd/../fd/" + n, fd_}, {dir_.file("to_stdout"), 1},
      {dir_.file("to_proc"), fd_}, {dir_.file("to_link"), fd_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DescriptorName got = descriptor_named(c.name);
    EXPECT_TRUE(got.is_descriptor);
    EXPECT_EQ(got.fd, c.fd);
  }
}

// A descriptor folder's entry that names no open descriptor is still no
// place for a file of its own.
TEST_F(DescriptorNameTest, EntriesOfADescriptorFolderThatAreNotOpen) {
  const std::string n = std::to_string(closed_);
  link("/dev/fd/" + n, "to_closed");
  // The folder decides before the entry is read: x is no number, yet it gives is_descriptor true
  // with fd -1.
  for (const std::string& name :
       {"/dev/fd/" + n, "/proc/self/fd/" + n, dir_.file("to_closed"), std::string("/dev/fd/x")}) {
    SCOPED_TRACE(name);
    const DescriptorName got = descriptor_named(name);
    EXPECT_TRUE(got.is_descriptor);
    EXPECT_EQ(got.fd, -1);
  }
}

TEST_F(DescriptorNameTest, OtherNamesAreNotDescriptors) {
  write_file(dir_.file("plain"), "x");
  link("plain", "to_plain");
  link("nothing", "dangling");
  link("loop_b", "loop_a");
  link("loop_a", "loop_b");
  link("/dev/null", "to_null");
  // Each name ends the search differently: loop_a and loop_b lead to each other until the link
  // limit stops them, missing/x has no folder to resolve, and /dev/fd/1/ has an empty last part.
  for (const std::string& name :
       {dir_.file("plain"), dir_.file("to_plain"), dir_.file("dangling"), dir_.file("loop_a"),
        dir_.file("missing"), dir_.file("missing/x"), dir_.file("to_null"),
        std::string("/dev/null"), std::string("/dev/fd/1/"), std::string("plain")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(descriptor_named(name).is_descriptor);
  }
}

}  // namespace
}  // namespace suite
