// Where the console module reads its keys: one byte at a time from
// standard input, or from a script in tests. On a real terminal, key mode
// hands over each key at once without echo while keys are read, and the
// original settings come back on every way out.
#pragma once

#include <string>
#include <string_view>

namespace console {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The next byte (0 to 255), or -1 at end of input or on a read error.
  virtual int read_byte() = 0;
  // Entered before keys are read and left after; nesting is counted.
  virtual void enter_key_mode() {}
  virtual void leave_key_mode() {}
};

// The terminal in use: standard input unless a test replaced it.
Terminal& terminal();

// Makes t the terminal in use; nullptr brings back standard input.
void set_terminal_for_testing(Terminal* t);

// Standard input (or another descriptor). When it is a terminal, key mode
// clears canonical input, echo, signal keys and input translations, and
// restores the saved settings on leaving, also when SIGINT, SIGTERM or
// SIGHUP end the program meanwhile. Otherwise no setting is touched.
class FdTerminal : public Terminal {
 public:
  explicit FdTerminal(int fd = 0) : fd_(fd) {}
  ~FdTerminal() override;
  int read_byte() override;
  void enter_key_mode() override;
  void leave_key_mode() override;

 private:
  int fd_;
  int depth_ = 0;
  bool raw_ = false;
};

// Feeds the given bytes, then end of input. Records whether key mode was
// entered and left in pairs.
class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(std::string_view bytes) : bytes_(bytes) {}
  int read_byte() override;
  void enter_key_mode() override { ++depth_; }
  void leave_key_mode() override { --depth_; }
  int key_mode_depth() const { return depth_; }
  // Bytes not yet read.
  std::string_view rest() const { return std::string_view(bytes_).substr(pos_); }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// Key mode for the life of the object, so that it is left on return and
// when a program exit unwinds through the key read.
class KeyModeGuard {
 public:
  KeyModeGuard() { terminal().enter_key_mode(); }
  ~KeyModeGuard() { terminal().leave_key_mode(); }
  KeyModeGuard(const KeyModeGuard&) = delete;
  KeyModeGuard& operator=(const KeyModeGuard&) = delete;
};

}  // namespace console
