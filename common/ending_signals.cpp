// SPDX-License-Identifier: MIT
#include "common/ending_signals.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>

namespace suite {
namespace {

// The files a signal that ends the program removes first; an empty name
// is a free place. Written with the ending signals blocked, read by the
// handlers.
char watched[RemovedOnEndingSignal::kMaxWatchedFiles][PATH_MAX + 1] = {};

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

// A signal the host keeps for itself; 0 for none.
int left_alone = 0;

}  // namespace

void leave_ending_signal_alone_for_testing(int sig) { left_alone = sig; }

EndingSignalHandlers::EndingSignalHandlers(void (*handler)(int), int except) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = ending_set();
  action.sa_flags = 0;  // no restart: a waiting read sees EINTR
  for (int i = 0; i < kEndingSignalCount; ++i) {
    const int sig = kEndingSignals[i];
    if (sig == except || sig == left_alone || sigaction(sig, nullptr, &old_[i]) != 0) continue;
    if (old_[i].sa_handler == SIG_IGN) continue;
    installed_[i] = sigaction(sig, &action, nullptr) == 0;
  }
}

EndingSignalHandlers::~EndingSignalHandlers() {
  for (int i = 0; i < kEndingSignalCount; ++i) {
    if (installed_[i]) sigaction(kEndingSignals[i], &old_[i], nullptr);
  }
}

FileSizeLimitAsWriteError::FileSizeLimitAsWriteError() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &old_);
}

FileSizeLimitAsWriteError::~FileSizeLimitAsWriteError() { sigaction(SIGXFSZ, &old_, nullptr); }

bool RemovedOnEndingSignal::watch(const char* name) {
  forget();
  if (std::strlen(name) > PATH_MAX) return false;
  EndingSignalsBlocked blocked;
  for (int i = 0; i < kMaxWatchedFiles; ++i) {
    if (watched[i][0] == '\0') {
      std::strcpy(watched[i], name);
      slot_ = i;
      return true;
    }
  }
  return false;
}

void RemovedOnEndingSignal::forget() {
  if (slot_ < 0) return;
  EndingSignalsBlocked blocked;
  watched[slot_][0] = '\0';
  slot_ = -1;
}

void end_by_signal(int sig) {
  for (const char* name : watched) {
    if (name[0] != '\0') ::unlink(name);
  }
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
  const sigset_t set = ending_set();
  sigprocmask(SIG_BLOCK, &set, &old_);
}

EndingSignalsBlocked::~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace suite
