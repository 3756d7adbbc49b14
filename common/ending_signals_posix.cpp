// SPDX-License-Identifier: MIT
// The ending signals on POSIX systems: sigaction and the signal mask.
#include <signal.h>
#include <unistd.h>

#include "common/ending_signals.h"

namespace suite {
namespace {

// Every signal whose default action ends the program, as POSIX lists
// them, with those of the system that it adds (the stack fault and power
// signals of Linux, the emulator trap of the BSDs) and the real-time
// signals. SIGKILL cannot be caught; the stop signals are key mode's
// (console/terminal_posix.cpp). The real-time range is only known at run
// time.
constexpr int kFixedSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,  // SIGIO on Linux
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
constexpr int kFixedSignalCount = sizeof kFixedSignals / sizeof kFixedSignals[0];
#ifdef SIGRTMIN
constexpr int kMaxRealTimeSignals = 64;
#else
constexpr int kMaxRealTimeSignals = 0;
#endif
constexpr int kMaxEndingSignals = kFixedSignalCount + kMaxRealTimeSignals;

struct SignalList {
  int sig[kMaxEndingSignals];
  int count = 0;
};

const SignalList& ending_list() {
  static const SignalList list = [] {
    SignalList made;
    for (int sig : kFixedSignals) made.sig[made.count++] = sig;
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && made.count < kMaxEndingSignals; ++sig) {
      made.sig[made.count++] = sig;
    }
#endif
    return made;
  }();
  return list;
}

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : ending_signals()) sigaddset(&set, sig);
  return set;
}

// The state the handlers reach, the only state of this file: a handler
// can be handed nothing, so what it needs lives here, written only with
// the ending signals blocked (or before any handler is installed) and
// read by end_by_signal with them blocked. Everything it calls is
// async-signal-safe: unlink, sigaction, raise, sigprocmask.

// A signal the host keeps for itself; 0 for none.
int left_alone = 0;

// The actions in place before the outermost handlers were installed (the
// default, unless a host such as a sanitizer or a fuzzing driver put its
// own), by place in the list; how many handler sets are installed.
struct sigaction host_action[kMaxEndingSignals];
bool host_saved[kMaxEndingSignals] = {};
int handlers_depth = 0;

// The outermost block's mask, put back when it goes.
int blocked_depth = 0;
sigset_t mask_before_block;

// The outermost file-size guard's action, put back when it goes.
int file_size_depth = 0;
struct sigaction file_size_action_before;

// Ends the program by sig with the signal unblocked. Does not return
// unless the action handed in returns.
void take_course(int sig, const struct sigaction& action) {
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  raise(sig);
  // Blocked while its handler runs: unblocked here, it takes its course.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

std::span<const int> ending_signals() {
  const SignalList& list = ending_list();
  return {list.sig, static_cast<std::size_t>(list.count)};
}

void leave_ending_signal_alone_for_testing(int sig) { left_alone = sig; }

struct EndingSignalHandlers::Saved {
  struct sigaction old[kMaxEndingSignals];
  bool installed[kMaxEndingSignals] = {};
};

EndingSignalHandlers::EndingSignalHandlers(void (*handler)(int)) : saved_(new Saved) {
  const std::span<const int> signals = ending_signals();
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = ending_set();
  action.sa_flags = 0;  // no restart: a waiting read sees EINTR
  EndingSignalsBlocked blocked;
  const bool outermost = handlers_depth++ == 0;
  for (std::size_t i = 0; i < signals.size(); ++i) {
    const int sig = signals[i];
    if (sig == left_alone || sigaction(sig, nullptr, &saved_->old[i]) != 0) continue;
    if (saved_->old[i].sa_handler == SIG_IGN) continue;
    if (outermost) {
      host_action[i] = saved_->old[i];
      host_saved[i] = true;
    }
    saved_->installed[i] = sigaction(sig, &action, nullptr) == 0;
  }
}

EndingSignalHandlers::~EndingSignalHandlers() {
  const std::span<const int> signals = ending_signals();
  EndingSignalsBlocked blocked;
  for (std::size_t i = 0; i < signals.size(); ++i) {
    if (saved_->installed[i]) sigaction(signals[i], &saved_->old[i], nullptr);
  }
  if (--handlers_depth == 0) {
    for (bool& saved : host_saved) saved = false;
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
  // The program ends as it would have without its handlers: by the
  // default action, or first through the host's own handler (a
  // sanitizer's report, a fuzzing driver's crash record).
  struct sigaction by_default = {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  const SignalList& list = ending_list();
  for (int i = 0; i < list.count; ++i) {
    if (list.sig[i] == sig && host_saved[i] && host_action[i].sa_handler != SIG_DFL) {
      take_course(sig, host_action[i]);
      break;
    }
  }
  // Still here: the host's handler came back; the default action ends it.
  take_course(sig, by_default);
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
