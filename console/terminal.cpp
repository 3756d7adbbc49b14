// SPDX-License-Identifier: MIT
// What the platforms share: the terminal in use and the scripted one.
// FdTerminal's key mode is in terminal_posix.cpp or terminal_windows.cpp.
#include "console/terminal.h"

namespace console {

namespace {

Terminal* current = nullptr;

}  // namespace

Terminal& terminal() {
  static FdTerminal standard_input(0);
  return current != nullptr ? *current : standard_input;
}

void set_terminal_for_testing(Terminal* t) { current = t; }

// A terminal left in key mode, however deep, goes back to its own mode.
FdTerminal::~FdTerminal() {
  if (depth_ > 0) {
    depth_ = 1;
    leave_key_mode();
  }
}

bool ScriptedTerminal::suspend() {
  ++suspends_;
  redraw_next_ = stoppable_;
  return stoppable_;
}

int ScriptedTerminal::read_byte() {
  if (redraw_next_) {
    redraw_next_ = false;
    return kRedrawLine;
  }
  if (pos_ == redraw_at_ && !redrawn_) {
    redrawn_ = true;
    return kRedrawLine;
  }
  if (pos_ >= bytes_.size()) return -1;
  return static_cast<unsigned char>(bytes_[pos_++]);
}

}  // namespace console
