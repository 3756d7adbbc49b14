// SPDX-License-Identifier: MIT
// The key bytes the console modules act on, and the columns of the prompt
// field that bound the reply; shared by lib0 and both modules.
#pragma once

#include <cstdint>

#include "console/lib0.h"

namespace console {

// Control keys by their byte.
enum Key : int {
  kCtrlA = 1,      // to the start of the reply
  kCtrlB = 2,      // one column left
  kCtrlC = 3,      // breaks the question off
  kCtrlE = 5,      // to the end of the reply
  kCtrlF = 6,      // one column right
  kBackspace = 8,  // deletes left of the cursor
  kTab = 9,        // typed as a blank
  kLineFeed = 10,  // Enter
  kReturn = 13,    // Enter
  kCtrlZ = 26,     // stops the program, as job control does
  kEscape = 27,    // starts an escape sequence (console/escape.h)
  kDelete = 127,   // deletes left of the cursor
};

// The printing bytes a reply may hold: the blank to the tilde (in a UTF-8
// console also the Latin-1 letters, console/charset.h).
constexpr int kFirstPrinting = ' ';
constexpr int kLastPrinting = '~';

// The last column the reply may fill: the field's last column stays
// blank, so that the cursor never wraps at the screen's edge.
constexpr int32_t kLastColumn = kFieldWidth - 1;

// The last column a prompt's colon may take: after it come the marker
// column and at least one column of reply or default.
constexpr int32_t kLastColon = kFieldWidth - 3;

}  // namespace console
