// SPDX-License-Identifier: MIT
// The signals that end a program by their default action and that may
// reach it from outside: the keyboard's INT and QUIT, a lost terminal or
// reader (HUP, PIPE), kill's TERM and USR1/USR2, the timers, and the CPU
// and file-size limits. A program that must put something right before it
// ends (the terminal's settings, a half-written file) handles them all
// for as long as it needs to; a signal it was started to ignore stays
// ignored.
#pragma once

#include <signal.h>

namespace suite {

inline constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM,
                                         SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
inline constexpr int kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// Installs handler for every ending signal that is not ignored now (and
// not the one signal named by except, 0 for none); the destructor puts
// the earlier actions back. The handler runs with the other ending
// signals blocked and, when it returns, should call end_by_signal.
class EndingSignalHandlers {
 public:
  explicit EndingSignalHandlers(void (*handler)(int), int except = 0);
  ~EndingSignalHandlers();
  EndingSignalHandlers(const EndingSignalHandlers&) = delete;
  EndingSignalHandlers& operator=(const EndingSignalHandlers&) = delete;

 private:
  struct sigaction old_[kEndingSignalCount];
  bool installed_[kEndingSignalCount] = {};
};

// For a host that keeps one signal for itself (a fuzzing driver's timer
// runs on SIGALRM): from now on the handlers leave that signal alone.
void leave_ending_signal_alone_for_testing(int sig);

// From a handler: ends the program by the signal's default action.
void end_by_signal(int sig);

// Blocks every ending signal for the life of the object, so that a step
// and the record a handler reads of it happen together.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked();
  ~EndingSignalsBlocked();
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace suite
