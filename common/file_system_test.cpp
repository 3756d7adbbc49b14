// SPDX-License-Identifier: MIT
// What opening a name to read makes of it, the same on every platform: a
// folder opens and is no regular file, a missing name does not open, and
// a regular file opens with its size.
#include "common/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/run.h"

namespace suite {
namespace {

using testsupport::TempDir;
using testsupport::write_file;

TEST(FileSystemTest, OpenRegularToReadTellsWhatTheNameIs) {
  TempDir dir;
  write_file(dir.file("file"), "abc\n");
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder")));
  struct Case {
    std::string name;
    bool opened;
    int error;
  };
  const Case cases[] = {
      // A folder is not a file that may not be read: it opens, and is
      // closed again as no regular file.
      {"folder", true, 0},
      {"none", false, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenToRead opened = open_regular_to_read(dir.file(c.name));
    EXPECT_EQ(opened.file, nullptr);
    EXPECT_EQ(opened.opened, c.opened);
    EXPECT_EQ(opened.error, c.error);
  }
  const OpenToRead opened = open_regular_to_read(dir.file("file"));
  ASSERT_NE(opened.file, nullptr);
  EXPECT_TRUE(opened.opened);
  EXPECT_EQ(opened.error, 0);
  EXPECT_EQ(opened.size, 4);
  char bytes[8] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, opened.file), 4u);
  EXPECT_EQ(std::string(bytes), "abc\n");
  std::fclose(opened.file);
}

}  // namespace
}  // namespace suite
