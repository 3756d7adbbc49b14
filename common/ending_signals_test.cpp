// SPDX-License-Identifier: MIT
#include "common/ending_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace suite {
namespace {

extern "C" void host_handler(int) {}
extern "C" void program_handler(int) {}

using Handler = void (*)(int);

Handler handler_of(int sig) {
  struct sigaction now = {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

// A fuzzing driver keeps SIGALRM for its timer: the program's handlers
// leave it to the driver, take the other ending signals, and put every
// earlier action back when they go.
TEST(EndingSignalHandlers, LeaveTheSignalAHostKeeps) {
  struct sigaction host = {};
  host.sa_handler = host_handler;
  sigemptyset(&host.sa_mask);
  struct sigaction saved = {};
  ASSERT_EQ(sigaction(SIGALRM, &host, &saved), 0);
  struct sigaction by_default = {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  struct sigaction saved_usr1 = {};
  ASSERT_EQ(sigaction(SIGUSR1, &by_default, &saved_usr1), 0);

  leave_ending_signal_alone_for_testing(SIGALRM);
  {
    EndingSignalHandlers handlers(program_handler);
    EXPECT_EQ(handler_of(SIGALRM), &host_handler);
    EXPECT_EQ(handler_of(SIGUSR1), &program_handler);
  }
  leave_ending_signal_alone_for_testing(0);
  {
    EndingSignalHandlers handlers(program_handler);
    EXPECT_EQ(handler_of(SIGALRM), &program_handler);
  }
  EXPECT_EQ(handler_of(SIGALRM), &host_handler);
  EXPECT_EQ(handler_of(SIGUSR1), SIG_DFL);

  sigaction(SIGALRM, &saved, nullptr);
  sigaction(SIGUSR1, &saved_usr1, nullptr);
}

// Every signal whose default action ends the program is taken; SIGKILL
// cannot be, and the stop, continue and ignored-by-default signals are
// not the ending kind.
TEST(EndingSignals, EverySignalThatEndsAProgramAndNoOther) {
  const std::span<const int> taken = ending_signals();
  auto has = [&taken](int sig) {
    return std::find(taken.begin(), taken.end(), sig) != taken.end();
  };
  for (int sig : {SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,  SIGBUS,  SIGFPE,
                  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,  SIGXCPU, SIGXFSZ,
                  SIGVTALRM, SIGPROF, SIGSYS,  SIGIO,   SIGPWR,  SIGSTKFLT}) {
    EXPECT_TRUE(has(sig)) << strsignal(sig);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) EXPECT_TRUE(has(sig)) << sig;
  for (int sig :
       {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH}) {
    EXPECT_FALSE(has(sig)) << strsignal(sig);
  }
}

// A signal that had a handler of the host's before the program's (a
// sanitizer's, a fuzzing driver's crash record) reaches it once the
// watched file is gone; a host's handler that comes back leaves the end
// to the default action.
TEST(EndingSignalHandlers, TheHostsHandlerRunsAfterTheCleanUp) {
  for (const bool host_returns : {false, true}) {
    SCOPED_TRACE(host_returns ? "host's handler returns" : "host's handler exits");
    testsupport::TempDir dir;
    const std::string name = dir.file("temporary");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct sigaction host = {};
      host.sa_handler = host_returns ? +[](int) {} : +[](int) { _exit(42); };
      sigemptyset(&host.sa_mask);
      sigaction(SIGSEGV, &host, nullptr);
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0600);
      if (fd < 0) _exit(1);
      EndingSignalHandlers handlers(end_by_signal);
      RemovedOnEndingSignal watch;
      if (!watch.watch(name.c_str())) _exit(1);
      ::raise(SIGSEGV);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (host_returns) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 42);
    }
    EXPECT_FALSE(testsupport::file_exists(name));
  }
}

// Any number of files are watched at a time, and one forgotten anywhere
// in the list (the first watched, the last, one between) is left alone:
// the signal removes exactly the files still watched.
TEST(RemovedOnEndingSignal, ASignalRemovesEveryFileStillWatched) {
  constexpr int kFiles = 300;
  const auto forgotten = [](int i) { return i == 0 || i == 150 || i == kFiles - 1; };
  testsupport::TempDir dir;
  const auto name = [&](int i) { return dir.file("t").append(std::to_string(i)); };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    EndingSignalHandlers handlers(end_by_signal);
    std::vector<std::unique_ptr<RemovedOnEndingSignal>> watches;
    for (int i = 0; i < kFiles; ++i) {
      const int fd = ::open(name(i).c_str(), O_WRONLY | O_CREAT, 0600);
      if (fd < 0) _exit(1);
      ::close(fd);
      watches.push_back(std::make_unique<RemovedOnEndingSignal>());
      if (!watches.back()->watch(name(i).c_str())) _exit(1);
    }
    for (int i = 0; i < kFiles; ++i) {
      if (forgotten(i)) watches[static_cast<std::size_t>(i)]->forget();
    }
    ::raise(SIGTERM);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(testsupport::file_exists(name(i)), forgotten(i)) << i;
  }
}

}  // namespace
}  // namespace suite
