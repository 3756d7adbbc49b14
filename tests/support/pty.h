// SPDX-License-Identifier: MIT
// Test support: run a built program on a fresh pseudo-terminal, as a user
// at a real terminal would, type keys into it, and look at what the
// terminal shows and at the terminal's settings. Every wait has a
// deadline, so that a program that hangs fails the test instead of
// blocking it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace testsupport {

// The settings that the terminal's users see: the four mode words and the
// control characters.
bool same_settings(const struct termios& a, const struct termios& b);

// How the program is started beyond its arguments. Every signal starts
// with its default action unless it is listed as ignored.
struct PtyOptions {
  std::vector<int> ignored;            // signals the program starts ignoring
  bool stdout_to_closed_pipe = false;  // standard output a pipe nobody reads
  std::string cwd;                     // empty: the test's own folder
  std::string locale = "C";            // LC_ALL of the program
  // Runs the program as a job of a small shell with job control, as a
  // user's shell runs it: the shell leads the terminal's session and the
  // program is the foreground process group of its own. When the program
  // stops, the shell takes the terminal back and writes "\n[stopped]\n";
  // then it reads lines from the terminal: "fg" continues the program in
  // the foreground, any other line is answered with "?\n". The shell ends
  // as the program ended.
  bool job_control = false;
  // In a sanitizer build, the fault signals (SEGV, BUS, FPE, ILL, ABRT)
  // go to the system's default action, as in any other build, instead of
  // the sanitizer's report, which would end the program in their place.
  bool faults_by_default = false;
};

class PtyRun {
 public:
  // Starts exe with the arguments; the terminal is its standard input,
  // output and error and its controlling terminal. The test keeps the
  // terminal's own side open so that its settings can be read at any time.
  PtyRun(const std::string& exe, const std::vector<std::string>& args,
         const PtyOptions& options = {});
  // Kills the program if it still runs.
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // The terminal's current settings.
  struct termios settings() const;
  // The settings the terminal had before the program started: read once
  // the terminal is open and before the program is forked, so a program
  // that switches modes at once can never be seen as "before".
  const struct termios& settings_before() const { return before_; }

  // Waits until the terminal hands over keys at once and without echo
  // (ICANON and ECHO both cleared); false when the deadline passed.
  bool wait_for_key_mode(int timeout_ms = 10000);

  // Waits until the terminal has received exactly the given bytes so far;
  // false when the deadline passed first.
  bool wait_for_screen(const std::string& bytes, int timeout_ms = 10000);

  // Bytes as if typed on the keyboard.
  void type(const std::string& keys);

  void send_signal(int sig);

  // Waits until the program ended and collects what it wrote. False when
  // the deadline passed; the program is killed when the object goes.
  bool wait_exit(int timeout_ms = 10000);

  // Everything the terminal received so far, byte for byte.
  const std::string& screen() const { return screen_; }
  int exit_code() const { return exit_code_; }      // -1 when ended by a signal
  int term_signal() const { return term_signal_; }  // 0 unless ended by a signal

 private:
  void drain();

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  struct termios before_ {};
  std::string screen_;
  int exit_code_ = -1;
  int term_signal_ = 0;
};

}  // namespace testsupport
