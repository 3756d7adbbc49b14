// SPDX-License-Identifier: MIT
// FdTerminal on POSIX systems: termios, and the signals of key mode.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "common/ending_signals.h"
#include "console/terminal.h"

namespace console {

namespace {

// The settings to put back, the key-mode settings to enter again after a
// stop, and the descriptor they belong to, kept where the signal handlers
// can reach them: a handler can be handed nothing, so this is the one
// state of this file. Only one terminal is in key mode at a time.
struct termios saved_settings;
struct termios key_settings;
volatile sig_atomic_t raw_fd = -1;
// Set when the program was stopped and continued in key mode: the line
// on the screen is to be drawn again.
volatile sig_atomic_t continued = 0;
// Set by SIGCONT: tells a stop that happened from one the system
// discarded.
volatile sig_atomic_t woke = 0;

// Puts the terminal back, then lets the signal end the program.
extern "C" void restore_and_end(int sig) {
  if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &saved_settings);
  suite::end_by_signal(sig);
}

// Key mode again after a stop; the read in progress is interrupted and
// the line redrawn.
void enter_again() {
  if (raw_fd < 0) return;
  tcsetattr(raw_fd, TCSANOW, &key_settings);
  continued = 1;
}

// Ctrl-Z from the job control of a shell (SIGTSTP): the user gets the
// terminal back as it was while the program is stopped.
extern "C" void stop_in_original_mode(int sig) {
  const int saved_errno = errno;
  if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &saved_settings);
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine;
  sigaction(sig, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  raise(sig);
  sigset_t old;
  sigprocmask(SIG_UNBLOCK, &set, &old);  // the program stops here
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(sig, &mine, nullptr);
  enter_again();
  errno = saved_errno;
}

// Continued after any stop, also one that could not be handled (SIGSTOP).
extern "C" void on_continue(int) {
  const int saved_errno = errno;
  woke = 1;
  enter_again();
  errno = saved_errno;
}

// The handlers of key mode: the ending signals, Ctrl-Z and continuing.
// Signals the program was started to ignore stay ignored.
class KeyModeSignals {
 public:
  KeyModeSignals() : ending_(restore_and_end) {
    install(SIGTSTP, stop_in_original_mode, tstp_);
    install(SIGCONT, on_continue, cont_);
  }
  ~KeyModeSignals() {
    if (tstp_.installed) sigaction(SIGTSTP, &tstp_.old, nullptr);
    if (cont_.installed) sigaction(SIGCONT, &cont_.old, nullptr);
  }
  KeyModeSignals(const KeyModeSignals&) = delete;
  KeyModeSignals& operator=(const KeyModeSignals&) = delete;

  // True when a stop goes through the handlers above and its continuing
  // can be seen.
  bool handle_stops() const { return tstp_.installed && cont_.installed; }

 private:
  struct Saved {
    struct sigaction old;
    bool installed = false;
  };
  static void install(int sig, void (*handler)(int), Saved& saved) {
    if (sigaction(sig, nullptr, &saved.old) != 0 || saved.old.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    saved.installed = sigaction(sig, &action, nullptr) == 0;
  }

  suite::EndingSignalHandlers ending_;
  Saved tstp_;
  Saved cont_;
};

}  // namespace

// The handlers of key mode while it lasts.
struct FdTerminal::PlatformState {
  std::optional<KeyModeSignals> key_mode_signals;
};

void FdTerminal::DropPlatformState::operator()(PlatformState* state) const { delete state; }

FdTerminal::PlatformState& FdTerminal::platform_state() {
  if (!platform_) platform_.reset(new PlatformState);
  return *platform_;
}

int FdTerminal::read_byte() {
  unsigned char byte = 0;
  for (;;) {
    if (continued != 0) {
      continued = 0;
      return kRedrawLine;
    }
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return n == 0 ? -1 : kReadError;
  }
}

void FdTerminal::enter_key_mode() {
  if (depth_++ > 0) return;
  struct termios settings;
  if (!isatty(fd_) || tcgetattr(fd_, &settings) != 0) return;
  saved_settings = settings;
  settings.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  settings.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  key_settings = settings;
  continued = 0;
  raw_fd = fd_;
  std::optional<KeyModeSignals>& key_mode_signals = platform_state().key_mode_signals;
  key_mode_signals.emplace();
  // TCSANOW: keys typed ahead stay in the input queue.
  if (tcsetattr(fd_, TCSANOW, &settings) != 0) {
    raw_fd = -1;
    key_mode_signals.reset();
    return;
  }
  raw_ = true;
}

void FdTerminal::leave_key_mode() {
  if (depth_ == 0 || --depth_ > 0) return;
  if (!raw_) return;
  tcsetattr(fd_, TCSANOW, &saved_settings);
  raw_ = false;
  raw_fd = -1;
  platform_->key_mode_signals.reset();
  continued = 0;
}

bool FdTerminal::suspend() {
  if (!raw_ || !platform_->key_mode_signals || !platform_->key_mode_signals->handle_stops()) {
    return false;
  }
  if (tcgetpgrp(fd_) != getpgrp()) return false;
  sigset_t blocked;
  if (sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGTSTP) ||
      sigismember(&blocked, SIGCONT)) {
    return false;
  }
  woke = 0;
  // The whole group, as the terminal sends it: a script that started the
  // program stops with it, so that its shell sees the job stopped. The
  // signal reaches this process before kill returns; its handler stops
  // the program there.
  if (kill(0, SIGTSTP) != 0) return false;
  if (woke != 0) return true;
  continued = 0;  // not stopped: the line on the screen is still right
  return false;
}

}  // namespace console
