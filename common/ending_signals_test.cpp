// SPDX-License-Identifier: MIT
#include "common/ending_signals.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace suite
