// SPDX-License-Identifier: MIT
// The ending signals on POSIX systems: sigaction and the signal mask.
#include <signal.h>
#include <unistd.h>

#include "common/ending_signals.h"

namespace suite {
namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
constexpr int kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

// A signal the host keeps for itself; 0 for none.
int left_alone = 0;

// The outermost block's mask, put back when it goes.
int blocked_depth = 0;
sigset_t mask_before_block;

// The outermost file-size guard's action, put back when it goes.
int file_size_depth = 0;
struct sigaction file_size_action_before;

}  // namespace

std::span<const int> ending_signals() { return kEndingSignals; }

void leave_ending_signal_alone_for_testing(int sig) { left_alone = sig; }

struct EndingSignalHandlers::Saved {
  struct sigaction old[kEndingSignalCount];
  bool installed[kEndingSignalCount] = {};
};

EndingSignalHandlers::EndingSignalHandlers(void (*handler)(int)) : saved_(new Saved) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = ending_set();
  action.sa_flags = 0;  // no restart: a waiting read sees EINTR
  for (int i = 0; i < kEndingSignalCount; ++i) {
    const int sig = kEndingSignals[i];
    if (sig == left_alone || sigaction(sig, nullptr, &saved_->old[i]) != 0) continue;
    if (saved_->old[i].sa_handler == SIG_IGN) continue;
    saved_->installed[i] = sigaction(sig, &action, nullptr) == 0;
  }
}

EndingSignalHandlers::~EndingSignalHandlers() {
  for (int i = 0; i < kEndingSignalCount; ++i) {
    if (saved_->installed[i]) sigaction(kEndingSignals[i], &saved_->old[i], nullptr);
  }
}

FileSizeLimitAsWriteError::FileSizeLimitAsWriteError() {
  if (file_size_depth++ > 0) return;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &file_size_action_before);
}

FileSizeLimitAsWriteError::~FileSizeLimitAsWriteError() {
  if (--file_size_depth == 0) sigaction(SIGXFSZ, &file_size_action_before, nullptr);
}

void end_by_signal(int sig) {
  remove_watched_files(::unlink);
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  raise(sig);
  // Blocked while its handler runs: unblocked here, it takes its course.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

EndingSignalsBlocked::EndingSignalsBlocked() {
  if (blocked_depth++ > 0) return;
  const sigset_t set = ending_set();
  sigprocmask(SIG_BLOCK, &set, &mask_before_block);
}

EndingSignalsBlocked::~EndingSignalsBlocked() {
  if (--blocked_depth == 0) sigprocmask(SIG_SETMASK, &mask_before_block, nullptr);
}

}  // namespace suite
