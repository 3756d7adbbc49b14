// SPDX-License-Identifier: MIT
// Where a console module reads its keys: one byte at a time from the
// Terminal its main gave it (standard input, FdTerminal), or from a
// script in tests (tests/support/scripted_terminal.h). On a real terminal, key mode
// hands over each key at once without echo while keys are read, and the
// original settings come back on every way out: on return, on a program
// exit, on every signal that ends the program, and while the program is
// stopped by Ctrl-Z from the shell.
// FdTerminal has a part for POSIX terminals (terminal_posix.cpp) and one
// for the Windows console (terminal_windows.cpp); CMake builds the one
// for the target.
#pragma once

#include <memory>

namespace console {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The next byte (0 to 255), -1 at end of input, kReadError on a read
  // error, or kRedrawLine when the program was stopped and continued
  // meanwhile: the screen may have changed, so the line is to be drawn
  // again.
  static constexpr int kRedrawLine = -2;
  static constexpr int kReadError = -3;
  virtual int read_byte() = 0;
  // Entered before keys are read and left after; nesting is counted.
  virtual void enter_key_mode() {}
  virtual void leave_key_mode() {}
  // Ctrl-Z typed in key mode: stops the program as the shell's job control
  // does, when it can. True when the program was stopped and has been
  // continued (read_byte then asks for the line to be redrawn); false when
  // it was not stopped.
  virtual bool suspend() { return false; }
};

// Standard input (or another descriptor). When it is a terminal, key mode
// clears canonical input, echo, signal keys and input translations, and
// restores the saved settings on leaving. While in key mode, every signal
// that ends the program (common/ending_signals.h) restores them first and
// then ends the program by that signal; SIGTSTP restores them, stops the
// program, and on SIGCONT key mode comes back and read_byte asks for the
// line to be redrawn. Signals the program was started to ignore stay
// ignored. When it is not a terminal no setting is touched.
//
// suspend sends SIGTSTP to the program's process group, as the terminal
// does for Ctrl-Z when signal keys are on, and so goes the same way as a
// SIGTSTP from outside. It does so only in key mode, when the terminal's
// foreground process group is the program's and the program handles
// SIGTSTP and SIGCONT (it was not started ignoring or blocking them); a
// stop the system discards (a process group that no shell watches) counts
// as no stop.
//
// On Windows, when the descriptor is the console's input, key mode turns
// off line input, echo and processed input (so that Ctrl-C is a key, as
// with ISIG off) and asks for virtual-terminal input, in which the
// console sends keys as the escape sequences of a terminal. Key events
// are read in either case: a key that comes without a character (from a
// console without that input, or one that takes the mode and sends no
// sequence, as wine's does) is turned into the same sequence (arrows
// ESC [ A to D, Home ESC [ H, End ESC [ F, Delete ESC [ 3 ~, other keys as
// xterm sends them; console/key_events_windows.h), so that one decoder
// (console/escape.h) serves both. Typed characters come as UTF-8 in a
// UTF-8 console (console/charset.h), else as their Latin-1 byte. The
// console's mode comes back on leaving, on a program exit, and on every
// console event that ends the program (Ctrl-Break, the console closing).
// Windows has no job control: suspend never stops the program. Input
// that is not the console (a pipe, a file) is read byte by byte as on
// POSIX systems.
class FdTerminal : public Terminal {
 public:
  explicit FdTerminal(int fd = 0) : fd_(fd) {}
  ~FdTerminal() override;
  int read_byte() override;
  void enter_key_mode() override;
  void leave_key_mode() override;
  bool suspend() override;

 private:
  // What the platform's part keeps of this terminal beyond its settings
  // (which the signal handlers must reach, and so stay in that part): the
  // handlers that key mode installs and, on Windows, the bytes of keys
  // read from the console and not yet handed over. Taken when key mode is
  // first entered; defined, and given back, by the platform's part.
  struct PlatformState;
  struct DropPlatformState {
    void operator()(PlatformState* state) const;
  };
  PlatformState& platform_state();

  int fd_;
  int depth_ = 0;
  bool raw_ = false;
  std::unique_ptr<PlatformState, DropPlatformState> platform_;
};

// Key mode for the life of the object, so that it is left on return and
// when a program exit unwinds through the key read.
class KeyModeGuard {
 public:
  explicit KeyModeGuard(Terminal& terminal) : terminal_(terminal) { terminal_.enter_key_mode(); }
  ~KeyModeGuard() { terminal_.leave_key_mode(); }
  KeyModeGuard(const KeyModeGuard&) = delete;
  KeyModeGuard& operator=(const KeyModeGuard&) = delete;

 private:
  Terminal& terminal_;
};

}  // namespace console
