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

// From a handler: removes the files watched by RemovedOnEndingSignal,
// then ends the program by the signal's default action.
void end_by_signal(int sig);

// While the object lives, a write past the file-size limit fails as a
// write error (EFBIG) instead of ending the program by SIGXFSZ, so that
// the writer can clean up and say so; the earlier action comes back after.
class FileSizeLimitAsWriteError {
 public:
  FileSizeLimitAsWriteError();
  ~FileSizeLimitAsWriteError();
  FileSizeLimitAsWriteError(const FileSizeLimitAsWriteError&) = delete;
  FileSizeLimitAsWriteError& operator=(const FileSizeLimitAsWriteError&) = delete;

 private:
  struct sigaction old_;
};

// A temporary file that a signal ending the program removes first, for as
// long as the object watches it: whichever handler ends the program goes
// through end_by_signal, which removes every watched file. The names are
// kept in fixed storage, room for kMaxWatchedFiles at a time.
class RemovedOnEndingSignal {
 public:
  static constexpr int kMaxWatchedFiles = 4;

  RemovedOnEndingSignal() = default;
  ~RemovedOnEndingSignal() { forget(); }
  RemovedOnEndingSignal(const RemovedOnEndingSignal&) = delete;
  RemovedOnEndingSignal& operator=(const RemovedOnEndingSignal&) = delete;

  // Watches the name (one at a time); false when it is too long or every
  // place is taken. Call it with the ending signals blocked (an
  // EndingSignalsBlocked around both), together with the step that makes
  // the file, so that no signal falls between the two.
  bool watch(const char* name);
  // The file is no longer removed by a signal (it has been put in place,
  // or removed).
  void forget();

 private:
  int slot_ = -1;
};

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
