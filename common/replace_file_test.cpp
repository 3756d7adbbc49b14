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

#include "common/channels.h"
#include "common/file_system.h"
#include "tests/support/name_swapper.h"
#include "tests/support/run.h"

namespace suite {
namespace {

using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

constexpr int32_t kChannel = 3;

// The test program's file channels, as a program's run owns its own.
Channels& channels() {
  static Channels table;
  return table;
}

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
    EXPECT_EQ(replace_file(channels(), dir.file("f"), kChannel, "new\n"), ReplaceResult::kDone);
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
  EXPECT_EQ(replace_file(channels(), dir.file("new"), kChannel, "n"), ReplaceResult::kDone);
  write_file(dir.file("target"), "old\n");
  ASSERT_EQ(::chmod(dir.file("target").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("target", dir.file("link").c_str()), 0);
  EXPECT_EQ(replace_file(channels(), dir.file("link"), kChannel, "new\n"), ReplaceResult::kDone);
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
  // No package gives root: for another user the test cannot run, and is
  // listed by ctest among those that did not run.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to own files of another user";
  TempDir dir;
  write_file(dir.file("f"), "old\n");
  ASSERT_EQ(::chown(dir.file("f").c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(dir.file("f").c_str(), 04750), 0);
  EXPECT_EQ(replace_file(channels(), dir.file("f"), kChannel, "new\n"), ReplaceResult::kDone);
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
  EXPECT_EQ(replace_file(channels(), "/dev/fd/" + n, kChannel, "one\n"), ReplaceResult::kDone);
  EXPECT_EQ(replace_file(channels(), dir.file("link"), kChannel, "two\n"), ReplaceResult::kDone);
  EXPECT_NE(::fcntl(fd, F_GETFD), -1);  // still open: only a copy was closed
  ::close(fd);
  EXPECT_EQ(read_file(dir.file("sink")), "old\none\ntwo\n");
  EXPECT_TRUE(S_ISLNK(stat_of(dir.file("link")).st_mode));
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"link", "sink"}));
  // Not open: refused, and nothing is made anywhere.
  EXPECT_EQ(replace_file(channels(), "/dev/fd/" + n, kChannel, "three\n"),
            ReplaceResult::kCannotCreate);
  EXPECT_EQ(replace_file(channels(), dir.file("link"), kChannel, "three\n"),
            ReplaceResult::kCannotCreate);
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
        if (replace_file(channels(), dir.file("out"), kChannel, content) != ReplaceResult::kDone) {
          _exit(1);
        }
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

// A name that is a FIFO one moment and a link to a regular file the next
// is written through only while it is the FIFO and replaced while it is
// the link: what the open found decides, so the link's target is never
// written, however the swaps fall.
TEST(ReplaceFileTest, ANameSwappedBetweenFifoAndLinkNeverWritesTheTarget) {
  TempDir dir;
  const std::string target = dir.file("precious");
  write_file(target, "precious\n");
  testsupport::NameSwapper swapper(dir.file("out"), target);
  ASSERT_TRUE(swapper.ok());
  int done = 0;
  for (int i = 0; i < 400; ++i) {
    done += replace_file(channels(), dir.file("out"), kChannel, "new\n") == ReplaceResult::kDone;
  }
  swapper.stop();
  EXPECT_GT(done, 0);
  EXPECT_EQ(read_file(target), "precious\n");
}

// Only a name that is not there is new: a name that cannot be looked at
// (here a loop of links, ELOOP) is not replaced with a new file's mode.
TEST(ReplaceFileTest, ANameThatCannotBeLookedAtIsNotReplaced) {
  TempDir dir;
  ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
  EXPECT_EQ(replace_file(channels(), dir.file("loop"), kChannel, "new\n"),
            ReplaceResult::kCannotCreate);
  EXPECT_TRUE(S_ISLNK(stat_of(dir.file("loop")).st_mode));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"loop"});
}

// The open that decides: a link to a regular file, followed, is no node
// to write through and is left untouched; a FIFO with a reader is one, a
// link to it only when links are followed; a missing name is none.
TEST(ReplaceFileTest, TheOpenDecidesWhatIsWrittenThrough) {
  TempDir dir;
  write_file(dir.file("file"), "old\n");
  ASSERT_EQ(::symlink("file", dir.file("to_file").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("fifo", dir.file("to_fifo").c_str()), 0);
  const int reader = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  struct Case {
    const char* name;
    bool follow;
    bool special;
  };
  for (const Case& c :
       {Case{"file", true, false}, Case{"to_file", true, false}, Case{"fifo", false, true},
        Case{"to_fifo", true, true}, Case{"to_fifo", false, false}, Case{"missing", true, false},
        Case{"/dev/null", false, true}}) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name[0] == '/' ? c.name : dir.file(c.name);
    const WriteThrough through = open_to_write_through(name, c.follow);
    EXPECT_EQ(through.special, c.special);
    EXPECT_EQ(through.fd >= 0, c.special);
    if (through.fd >= 0) {
      EXPECT_EQ(::fcntl(through.fd, F_GETFL) & O_NONBLOCK, 0) << "a writer may wait";
      ::close(through.fd);
    }
  }
  ::close(reader);
  EXPECT_EQ(read_file(dir.file("file")), "old\n");
}

}  // namespace
}  // namespace suite
