// SPDX-License-Identifier: MIT
#include "common/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/run.h"

namespace suite {
namespace {

using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

constexpr int32_t kChannel = 3;

using testsupport::entries;

struct stat stat_of(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// A replaced file neither widens nor narrows: every permission bit stays,
// the set-ID bits included while the owner and group stay.
TEST(ReplaceFileTest, ReplacedFileKeepsItsPermissionBits) {
  for (mode_t mode : {0600, 0755, 0444, 0640, 0000, 02750, 04711, 01644}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    write_file(dir.file("f"), "old\n");
    ASSERT_EQ(::chmod(dir.file("f").c_str(), mode), 0);
    EXPECT_EQ(replace_file(dir.file("f"), kChannel, "new\n"), ReplaceResult::kDone);
    EXPECT_EQ(stat_of(dir.file("f")).st_mode & 07777, mode);
    EXPECT_EQ(read_file(dir.file("f")), "new\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"f"});
  }
}

// A new name gets the umask's mode; a symbolic link is replaced by a
// regular file with its target's mode, and the target keeps its content.
TEST(ReplaceFileTest, NewNamesTakeTheUmaskLinksTheirTargetsMode) {
  TempDir dir;
  const mode_t mask = ::umask(027);
  EXPECT_EQ(replace_file(dir.file("new"), kChannel, "n"), ReplaceResult::kDone);
  write_file(dir.file("target"), "old\n");
  ASSERT_EQ(::chmod(dir.file("target").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("target", dir.file("link").c_str()), 0);
  EXPECT_EQ(replace_file(dir.file("link"), kChannel, "new\n"), ReplaceResult::kDone);
  ::umask(mask);
  EXPECT_EQ(stat_of(dir.file("new")).st_mode & 07777, 0640u);
  const struct stat link = stat_of(dir.file("link"));
  EXPECT_TRUE(S_ISREG(link.st_mode));
  EXPECT_EQ(link.st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(dir.file("link")), "new\n");
  EXPECT_EQ(read_file(dir.file("target")), "old\n");
}

// Only a process that may give a file away (root) can keep another
// user's ownership; it does, and the set-user-ID bit goes with it.
TEST(ReplaceFileTest, ReplacedFileKeepsItsOwnerAndGroupWhereThatMayBeSet) {
  SUITE_NEED(::geteuid() == 0, "root, to own files of another user (run the tests as root)");
  TempDir dir;
  write_file(dir.file("f"), "old\n");
  ASSERT_EQ(::chown(dir.file("f").c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(dir.file("f").c_str(), 04750), 0);
  EXPECT_EQ(replace_file(dir.file("f"), kChannel, "new\n"), ReplaceResult::kDone);
  const struct stat st = stat_of(dir.file("f"));
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 04750u);
}

// A name that leads to an open descriptor writes to that descriptor, at
// its offset and in its append mode; the name, a link included, stays as
// it was and no file is made beside it.
TEST(ReplaceFileTest, NamesOfOpenDescriptorsAreWrittenThrough) {
  TempDir dir;
  write_file(dir.file("sink"), "old\n");
  const int fd = ::open(dir.file("sink").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  const std::string n = std::to_string(fd);
  ASSERT_EQ(::symlink(("/proc/self/fd/" + n).c_str(), dir.file("link").c_str()), 0);
  EXPECT_EQ(replace_file("/dev/fd/" + n, kChannel, "one\n"), ReplaceResult::kDone);
  EXPECT_EQ(replace_file(dir.file("link"), kChannel, "two\n"), ReplaceResult::kDone);
  EXPECT_NE(::fcntl(fd, F_GETFD), -1);  // still open: only a copy was closed
  ::close(fd);
  EXPECT_EQ(read_file(dir.file("sink")), "old\none\ntwo\n");
  EXPECT_TRUE(S_ISLNK(stat_of(dir.file("link")).st_mode));
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"link", "sink"}));
  // Not open: refused, and nothing is made anywhere.
  EXPECT_EQ(replace_file("/dev/fd/" + n, kChannel, "three\n"), ReplaceResult::kCannotCreate);
  EXPECT_EQ(replace_file(dir.file("link"), kChannel, "three\n"), ReplaceResult::kCannotCreate);
  EXPECT_TRUE(S_ISLNK(stat_of(dir.file("link")).st_mode));
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"link", "sink"}));
}

// A signal that ends the program, wherever it lands in a run of
// replacements (making, writing, closing or renaming the temporary file),
// leaves no temporary file behind: only the replaced file remains.
TEST(ReplaceFileTest, SignalDuringTheWriteLeavesNoTemporaryFile) {
  const std::string content(4 << 20, 'x');
  // Each signal a few times: it most often lands in the write itself.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGINT, SIGTERM, SIGHUP, SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(sig, SIG_DFL);
      close(ready[0]);
      for (bool told = false;; told = true) {
        if (replace_file(dir.file("out"), kChannel, content) != ReplaceResult::kDone) _exit(1);
        if (!told && write(ready[1], "r", 1) != 1) _exit(1);
      }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);  // the first file is in place
    close(ready[0]);
    kill(child, sig);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"out"});
    EXPECT_EQ(testsupport::read_file(dir.file("out")).size(), content.size());
  }
}

}  // namespace
}  // namespace suite
