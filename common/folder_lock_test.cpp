// SPDX-License-Identifier: MIT
#include "common/folder_lock.h"

#include <gtest/gtest.h>

#include "tests/support/run.h"

namespace suite {
namespace {

// One holder at a time, also within one process (a lock belongs to the
// open that took it); once the holder goes, the next takes it.
TEST(FolderLock, OneHolderAtATime) {
  testsupport::TempDir dir;
  const std::string file = dir.file("control");
  testsupport::write_file(file, "x\n");
  {
    const FolderLock first(file);
    ASSERT_EQ(first.result(), FolderLockResult::kHeld);
    const FolderLock second(file);
    EXPECT_EQ(second.result(), FolderLockResult::kHeldByAnother);
  }
  const FolderLock again(file);
  EXPECT_EQ(again.result(), FolderLockResult::kHeld);
  EXPECT_EQ(testsupport::read_file(file), "x\n");
}

}  // namespace
}  // namespace suite
