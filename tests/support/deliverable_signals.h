// SPDX-License-Identifier: MIT
// Test support, POSIX only: whether this process can be sent a signal at
// all. An emulator may keep some signals for itself (qemu's user mode
// takes the two highest real-time signals and drops them silently when a
// program raises them), and a test of what a program does on a signal
// can only send those it would receive. Asked of the test's own process,
// with a handler of its own, so the program under test plays no part.
#pragma once

#include <signal.h>

#include <vector>

namespace testsupport {

namespace deliverable_detail {
inline volatile sig_atomic_t received = 0;
inline void note(int sig) { received = sig; }
}  // namespace deliverable_detail

// True when the signal, raised here, reaches a handler.
inline bool signal_is_deliverable(int sig) {
  struct sigaction catcher = {};
  struct sigaction before = {};
  catcher.sa_handler = deliverable_detail::note;
  sigemptyset(&catcher.sa_mask);
  if (sigaction(sig, &catcher, &before) != 0) return false;
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigset_t mask_before;
  sigprocmask(SIG_UNBLOCK, &only, &mask_before);
  deliverable_detail::received = 0;
  raise(sig);
  const bool delivered = deliverable_detail::received == sig;
  sigprocmask(SIG_SETMASK, &mask_before, nullptr);
  sigaction(sig, &before, nullptr);
  return delivered;
}

// The signals of the list that this process can be sent, in their order.
template <typename Signals>
std::vector<int> deliverable_signals(const Signals& signals) {
  std::vector<int> kept;
  for (const int sig : signals) {
    if (signal_is_deliverable(sig)) kept.push_back(sig);
  }
  return kept;
}

}  // namespace testsupport
