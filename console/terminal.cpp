// SPDX-License-Identifier: MIT
// What the platforms share of FdTerminal; its key mode is in
// terminal_posix.cpp or terminal_windows.cpp.
#include "console/terminal.h"

namespace console {

// A terminal left in key mode, however deep, goes back to its own mode.
FdTerminal::~FdTerminal() {
  if (depth_ > 0) {
    depth_ = 1;
    leave_key_mode();
  }
}

}  // namespace console
