// SPDX-License-Identifier: MIT
#include "common/pending_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/channels.h"
#include "tests/support/deliverable_signals.h"
#include "tests/support/name_swapper.h"
#include "tests/support/run.h"

namespace suite {
namespace {

using testsupport::read_file;
using testsupport::TempDir;

constexpr int kChannel = 7;

// The test program's file channels, as a program's run owns its own.
Channels& channels() {
  static Channels table;
  return table;
}

std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool write(const std::string& text) {
  return std::fputs(text.c_str(), channels().file(kChannel)) >= 0;
}

// Opens the file under name, writes text and completes it.
void complete(PendingFile& file, const std::string& name, const std::string& text) {
  ASSERT_TRUE(file.open(channels(), name, kChannel));
  ASSERT_TRUE(write(text));
  ASSERT_TRUE(file.complete());
}

// The name appears only when the file is complete; a file that is never
// put in place leaves nothing.
TEST(PendingFileTest, TheNameAppearsOnlyWhenTheFileIsComplete) {
  TempDir dir;
  const std::string name = dir.file("script");
  {
    PendingFile file;
    ASSERT_TRUE(file.open(channels(), name, kChannel));
    ASSERT_TRUE(write("complete\n"));
    EXPECT_EQ(names_in(dir).size(), 1u);
    EXPECT_FALSE(testsupport::file_exists(name));
    ASSERT_TRUE(file.complete());
    ASSERT_TRUE(file.put_in_place());
  }
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"script"});
  EXPECT_EQ(read_file(name), "complete\n");

  {
    PendingFile file;
    ASSERT_TRUE(file.open(channels(), name, kChannel));
    ASSERT_TRUE(write("cut short"));
  }
  EXPECT_EQ(channels().file(kChannel), nullptr);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"script"});
  EXPECT_EQ(read_file(name), "complete\n");
}

// A FIFO of the name stays a FIFO: the complete file is written into it.
TEST(PendingFileTest, AFifoReceivesTheCompleteFile) {
  TempDir dir;
  const std::string name = dir.file("fifo");
  ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
  int got[2];
  ASSERT_EQ(::pipe(got), 0);
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    std::FILE* in = std::fopen(name.c_str(), "rb");
    for (int c; in != nullptr && (c = std::fgetc(in)) != EOF;) {
      const char byte = static_cast<char>(c);
      if (::write(got[1], &byte, 1) != 1) _exit(1);
    }
    _exit(0);
  }
  ::close(got[1]);
  {
    PendingFile file;
    ASSERT_TRUE(file.open(channels(), name, kChannel));
    ASSERT_TRUE(write("through\n"));
    ASSERT_TRUE(file.complete());
    EXPECT_TRUE(file.put_in_place());
  }
  ::waitpid(reader, nullptr, 0);
  std::string received;
  char buffer[64];
  for (ssize_t n; (n = ::read(got[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  ::close(got[0]);
  EXPECT_EQ(received, "through\n");
  struct stat st;
  ASSERT_EQ(::lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"fifo"});
}

// A script's name that is a FIFO one moment and a link to a regular file
// the next: the script goes through the FIFO or takes the name, and the
// link's target is never written.
TEST(PendingFileTest, ANameSwappedBetweenFifoAndLinkNeverWritesTheTarget) {
  TempDir dir;
  const std::string target = dir.file("precious");
  testsupport::write_file(target, "precious\n");
  testsupport::NameSwapper swapper(dir.file("script"), target);
  ASSERT_TRUE(swapper.ok());
  for (int i = 0; i < 400; ++i) {
    PendingFile file;
    complete(file, dir.file("script"), "script\n");
    file.put_in_place();
  }
  swapper.stop();
  EXPECT_EQ(read_file(target), "precious\n");
}

// Several files go in place together: when the last cannot take its name
// (a folder holds it), the first is taken back and neither appears.
TEST(PendingFileTest, FilesPutInPlaceTogetherAppearTogetherOrNotAtAll) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("second").c_str(), 0700), 0);
  testsupport::write_file(dir.file("second/inside"), "x");
  for (const bool folder_in_the_way : {true, false}) {
    const char* last = folder_in_the_way ? "second" : "third";
    SCOPED_TRACE(last);
    {
      PendingFile first;
      PendingFile other;
      complete(first, dir.file("first"), "one\n");
      complete(other, dir.file(last), "three\n");
      PendingFile* const both[] = {&first, &other};
      EXPECT_EQ(put_in_place_together(both), !folder_in_the_way);
    }
    if (folder_in_the_way) {
      EXPECT_EQ(names_in(dir), std::vector<std::string>{"second"});
    }
  }
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(read_file(dir.file("third")), "three\n");
}

// A signal that ends the program while the file is pending removes it,
// whichever handler ends the program, here one installed after it: the
// signals from outside and the faults alike, the program's own abort
// among them, and the real-time signals.
TEST(PendingFileTest, ASignalThatEndsTheProgramRemovesTheTemporaryFile) {
  const int signals[] = {SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGFPE,   SIGILL,
                         SIGTRAP, SIGSYS,  SIGIO,   SIGPWR, SIGRTMIN, SIGRTMAX};
  for (const int sig : testsupport::deliverable_signals(signals)) {
    for (const bool own_handler : {false, true}) {
      SCOPED_TRACE(std::string(own_handler ? "a later handler, " : "the file's own handler, ") +
                   strsignal(sig));
      TempDir dir;
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // As in a program of its own: no sanitizer's handler of the test's.
        ::signal(sig, SIG_DFL);
        PendingFile file;
        if (!file.open(channels(), dir.file("script"), kChannel) || !write("half")) _exit(1);
        std::fflush(channels().file(kChannel));
        if (own_handler) {
          EndingSignalHandlers later([](int s) { end_by_signal(s); });
          ::raise(sig);
        } else if (sig == SIGABRT) {
          std::abort();
        } else {
          ::raise(sig);
        }
        _exit(2);  // only when the signal did not end the process
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), sig);
      EXPECT_EQ(names_in(dir), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace suite
