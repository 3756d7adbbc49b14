#include "console/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace console {

namespace {

Terminal* current = nullptr;

// The settings to put back and the descriptor they belong to, kept where
// the signal handler can reach them. Only one terminal is in key mode at
// a time.
struct termios saved_settings;
volatile sig_atomic_t raw_fd = -1;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction old_actions[3];
bool handled[3] = {false, false, false};

// Puts the terminal back, then lets the signal take its default course
// (the handler was installed to reset itself on entry).
extern "C" void restore_and_reraise(int sig) {
  const int saved_errno = errno;
  if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &saved_settings);
  raise(sig);
  errno = saved_errno;
}

// A signal that the program was started to ignore stays ignored.
void install_handlers() {
  for (int i = 0; i < 3; ++i) {
    struct sigaction action = {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    handled[i] = false;
    if (sigaction(kSignals[i], nullptr, &old_actions[i]) != 0) continue;
    if (old_actions[i].sa_handler == SIG_IGN) continue;
    handled[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

void remove_handlers() {
  for (int i = 0; i < 3; ++i) {
    if (handled[i]) sigaction(kSignals[i], &old_actions[i], nullptr);
    handled[i] = false;
  }
}

}  // namespace

Terminal& terminal() {
  static FdTerminal standard_input(0);
  return current != nullptr ? *current : standard_input;
}

void set_terminal_for_testing(Terminal* t) { current = t; }

FdTerminal::~FdTerminal() {
  if (depth_ > 0) {
    depth_ = 1;
    leave_key_mode();
  }
}

int FdTerminal::read_byte() {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

void FdTerminal::enter_key_mode() {
  if (depth_++ > 0) return;
  struct termios settings;
  if (!isatty(fd_) || tcgetattr(fd_, &settings) != 0) return;
  saved_settings = settings;
  raw_fd = fd_;
  install_handlers();
  settings.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  settings.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  // TCSANOW: keys typed ahead stay in the input queue.
  if (tcsetattr(fd_, TCSANOW, &settings) != 0) {
    raw_fd = -1;
    remove_handlers();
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
  remove_handlers();
}

int ScriptedTerminal::read_byte() {
  if (pos_ >= bytes_.size()) return -1;
  return static_cast<unsigned char>(bytes_[pos_++]);
}

}  // namespace console
