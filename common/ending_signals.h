// SPDX-License-Identifier: MIT
// The events that end a program from outside and that it may put right
// before it goes (the terminal's settings, a half-written file).
// On POSIX systems they are every signal whose default action ends the
// program: the keyboard's INT and QUIT, a lost terminal or reader (HUP,
// PIPE), kill's TERM and USR1/USR2, the timers, the CPU and file-size
// limits, the faults (SEGV, BUS, FPE, ILL, TRAP, SYS, ABRT), the I/O,
// power and stack-fault signals and the real-time signals; all but
// SIGKILL, which cannot be caught, and the stop signals, which key mode
// handles (console/terminal.h). A signal the program was started to
// ignore stays ignored, and one that had a handler of the host's (a
// sanitizer's, a fuzzing driver's) reaches it once the handlers here have
// put things right. On Windows they are the console's control events: Ctrl-C,
// Ctrl-Break, and the console closing, the user logging off or the system
// shutting down; they reach the handler as SIGINT, SIGBREAK and SIGTERM,
// on a thread of their own, and the program ends with
// STATUS_CONTROL_C_EXIT, as Ctrl-C ends it by default. A program started
// with Ctrl-C ignored keeps ignoring it.
// The platform parts are ending_signals_posix.cpp and
// ending_signals_windows.cpp; CMake builds the one for the target.
#pragma once

#include <signal.h>

#include <memory>
#include <span>

namespace suite {

// The ending signals of the platform.
std::span<const int> ending_signals();

// Installs handler for every ending signal that is not ignored now; the
// destructor puts the earlier actions back. The handler runs with the
// other ending signals blocked and, when it returns, should call
// end_by_signal. The handler installed last is the one that runs.
class EndingSignalHandlers {
 public:
  explicit EndingSignalHandlers(void (*handler)(int));
  ~EndingSignalHandlers();
  EndingSignalHandlers(const EndingSignalHandlers&) = delete;
  EndingSignalHandlers& operator=(const EndingSignalHandlers&) = delete;

 private:
  struct Saved;  // the earlier actions, as the platform keeps them
  std::unique_ptr<Saved> saved_;
};

// For a host that keeps one signal for itself (a fuzzing driver's timer
// runs on SIGALRM): from now on the handlers leave that signal alone.
void leave_ending_signal_alone_for_testing(int sig);

// From a handler: removes the files watched by RemovedOnEndingSignal,
// then ends the program by the signal's default action, after the host's
// handler if there was one (on Windows, as Ctrl-C ends it). Itself the handler of a writer that has
// nothing else to put right.
void end_by_signal(int sig);

// While the object lives, a write past the file-size limit fails as a
// write error (EFBIG) instead of ending the program by SIGXFSZ, so that
// the writer can clean up and say so; the earlier action comes back after
// the outermost one goes. Windows has no such limit: there it does
// nothing.
class FileSizeLimitAsWriteError {
 public:
  FileSizeLimitAsWriteError();
  ~FileSizeLimitAsWriteError();
  FileSizeLimitAsWriteError(const FileSizeLimitAsWriteError&) = delete;
  FileSizeLimitAsWriteError& operator=(const FileSizeLimitAsWriteError&) = delete;
};

// A temporary file that a signal ending the program removes first, for as
// long as the object watches it: whichever handler ends the program goes
// through end_by_signal, which removes every watched file. The watched
// objects form a list that is only changed with the ending signals
// blocked, so that a handler always walks a whole one; there is no limit
// to how many are watched at a time (a batch of replaced files watches
// each of its temporary files). The object must stay where it is while it
// watches.
class RemovedOnEndingSignal {
 public:
  RemovedOnEndingSignal() = default;
  ~RemovedOnEndingSignal() { forget(); }
  RemovedOnEndingSignal(const RemovedOnEndingSignal&) = delete;
  RemovedOnEndingSignal& operator=(const RemovedOnEndingSignal&) = delete;

  // Watches the name (one at a time); false when it is too long or no
  // room can be had for it. Call it with the ending signals blocked (an
  // EndingSignalsBlocked around both), together with the step that makes
  // the file, so that no signal falls between the two.
  bool watch(const char* name);
  // The file is no longer removed by a signal (it has been put in place,
  // or removed).
  void forget();

 private:
  friend void remove_watched_files(int (*remove)(const char* name));
  std::unique_ptr<char[]> name_;  // set while watched
  RemovedOnEndingSignal* prev_ = nullptr;
  RemovedOnEndingSignal* next_ = nullptr;
};

// Blocks every ending signal for the life of the object, so that a step
// and the record a handler reads of it happen together; nested blocks
// unblock when the outermost goes. On Windows the handler's thread waits
// for the block to end before it touches anything.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked();
  ~EndingSignalsBlocked();
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;
};

// For the platform parts: removes every watched file with remove (the
// platform's own call, safe in a handler). Called from a handler with the
// ending signals blocked.
void remove_watched_files(int (*remove)(const char* name));

}  // namespace suite
