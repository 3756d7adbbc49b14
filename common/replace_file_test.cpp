// SPDX-License-Identifier: MIT
#include "common/replace_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace suite {
namespace {

using testsupport::TempDir;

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
        if (replace_file(dir.file("out"), 3, content) != ReplaceResult::kDone) _exit(1);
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
