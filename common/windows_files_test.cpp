// SPDX-License-Identifier: MIT
// The Windows parts of the file seams: what POSIX systems do by rename and
// unlink, done the sound Windows way.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "common/channels.h"
#include "common/file_system.h"
#include "common/pending_file.h"
#include "common/replace_file.h"
#include "tests/support/run.h"

namespace suite {
namespace {

using testsupport::entries;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

constexpr int32_t kChannel = 5;

// The test program's file channels, as a program's run owns its own.
Channels& channels() {
  static Channels table;
  return table;
}

std::wstring wide(const std::string& name) {
  return std::wstring(name.begin(), name.end());  // the tests' names are ASCII
}

// The old file is replaced in one step, and no temporary file is left.
TEST(WindowsFiles, ReplaceFileMovesOverTheOldFile) {
  TempDir dir;
  write_file(dir.file("out"), "old\r\n");
  EXPECT_EQ(replace_file(channels(), dir.file("out"), kChannel, "new\n"), ReplaceResult::kDone);
  EXPECT_EQ(read_file(dir.file("out")), "new\n");  // no CR added
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out"});
  EXPECT_EQ(replace_file(channels(), dir.file("fresh"), kChannel, "x"), ReplaceResult::kDone);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fresh", "out"}));
}

// A read-only file is not replaced: the write fails, the old content
// stays, and the temporary file is gone.
TEST(WindowsFiles, ReadOnlyFileIsNotReplaced) {
  TempDir dir;
  const std::string name = dir.file("kept");
  write_file(name, "old");
  ASSERT_TRUE(SetFileAttributesW(wide(name).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(replace_file(channels(), name, kChannel, "new"), ReplaceResult::kWriteFailed);
  EXPECT_EQ(read_file(name), "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kept"});
  SetFileAttributesW(wide(name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A file that another program holds open without letting it be deleted
// cannot be replaced: a write failure, and nothing left behind.
TEST(WindowsFiles, AFileHeldOpenIsNotReplaced) {
  TempDir dir;
  const std::string name = dir.file("held");
  write_file(name, "old");
  HANDLE held = CreateFileW(wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(replace_file(channels(), name, kChannel, "new"), ReplaceResult::kWriteFailed);
  CloseHandle(held);
  EXPECT_EQ(read_file(name), "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"held"});
  EXPECT_EQ(replace_file(channels(), name, kChannel, "new"), ReplaceResult::kDone);
  EXPECT_EQ(read_file(name), "new");
}

// A regular file that another program holds open without sharing it may
// not be read: it does not open, and says why, where a folder opens (as
// every platform's test of open_regular_to_read shows).
TEST(WindowsFiles, AFileHeldWithoutSharingCannotBeRead) {
  TempDir dir;
  const std::string name = dir.file("held");
  write_file(name, "GIF89a");
  HANDLE held =
      CreateFileW(wide(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const OpenToRead opened = open_regular_to_read(name);
  CloseHandle(held);
  EXPECT_EQ(opened.file, nullptr);
  EXPECT_FALSE(opened.opened);
  EXPECT_EQ(opened.error, EACCES);
  const OpenToRead again = open_regular_to_read(name);
  ASSERT_NE(again.file, nullptr);
  EXPECT_EQ(again.size, 6);
  std::fclose(again.file);
}

// NUL is a device: written through, never replaced.
TEST(WindowsFiles, NulIsWrittenThrough) {
  EXPECT_EQ(node_kind("NUL", true), NodeKind::kSpecial);
  EXPECT_EQ(replace_file(channels(), "NUL", kChannel, "gone"), ReplaceResult::kDone);
}

TEST(WindowsFiles, NodeKinds) {
  TempDir dir;
  write_file(dir.file("file"), "x");
  EXPECT_EQ(node_kind(dir.file("file"), false), NodeKind::kRegular);
  EXPECT_EQ(node_kind(dir.path(), false), NodeKind::kFolder);
  errno = 0;
  EXPECT_EQ(node_kind(dir.file("none"), false), NodeKind::kNone);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(node_kind(dir.file("none/deeper"), false), NodeKind::kNone);
}

// The temporary file may be deleted while it is open, as a console event
// that ends the program deletes it; its name is gone at once or when it
// is closed.
TEST(WindowsFiles, TemporaryFileCanBeDeletedWhileOpen) {
  TempDir dir;
  std::string temp;
  const int fd = make_temporary_beside(dir.file("script"), temp);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(temp.rfind(dir.file(".script."), 0), 0u) << temp;
  EXPECT_EQ(::_write(fd, "a\n", 2), 2);
  EXPECT_EQ(std::remove(temp.c_str()), 0);
  ::_close(fd);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

// A new file refuses a name that exists, and is written in binary mode.
TEST(WindowsFiles, NewFileIsBinaryAndNeverOverwrites) {
  TempDir dir;
  const int fd = open_new_file(dir.file("new"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::_write(fd, "a\nb\n", 4), 4);
  ::_close(fd);
  EXPECT_EQ(read_file(dir.file("new")), "a\nb\n");
  EXPECT_LT(open_new_file(dir.file("new")), 0);
  EXPECT_EQ(errno, EEXIST);
}

// The pending file takes its name over an old file through MoveFileEx;
// discarded, it leaves nothing.
TEST(WindowsFiles, PendingFilePutInPlaceAndDiscarded) {
  TempDir dir;
  write_file(dir.file("script"), "old");
  {
    PendingFile file;
    ASSERT_TRUE(file.open(channels(), dir.file("script"), kChannel));
    std::fputs("line\n", channels().file(kChannel));
    ASSERT_TRUE(file.complete());
    ASSERT_TRUE(file.put_in_place());
  }
  EXPECT_EQ(read_file(dir.file("script")), "line\n");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"script"});
  {
    PendingFile file;
    ASSERT_TRUE(file.open(channels(), dir.file("other"), kChannel));
    std::fputs("half", channels().file(kChannel));
  }
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"script"});
}

}  // namespace
}  // namespace suite
