// SPDX-License-Identifier: MIT
// The key-by-key console module: echoes and edits the reply itself,
// redrawing the line with backspaces, and keeps a ring of the last ten
// replies for the run. Keys come from the terminal (console/terminal.h).
#pragma once

#include <array>
#include <cstdint>

#include "console/lib0.h"
#include "console/module.h"

namespace console {

constexpr int32_t kHistorySlots = 10;
using HistorySlot = std::array<char, kFieldWidth>;

// The history ring of incon: an entry is its text followed by one NUL;
// an empty slot begins with NUL.
extern std::array<HistorySlot, kHistorySlots> buffer;

// The slot of the reply being typed, 1 to the number of slots; 0 before
// the first question.
extern int32_t bufloc;

// The line editor. nslots history slots in ring (2 or more keep history;
// inconk passes 1). start is the first editable column; a negative start
// reads a single key in that column and returns its byte in column 1. In
// a UTF-8 console (console/charset.h) a typed Latin-1 letter is one
// column, and a single key of several bytes comes back as byte 0.
// An escape sequence is one key (console/escape.h). Ctrl-Z stops the
// program when the terminal can (console/terminal.h); otherwise it is a
// bad key, and in a key question the key byte it always was.
// The reply comes back from column 1 of line with its length, and, when
// origin is given, where its characters came from.
void incone(int32_t nslots, HistorySlot* ring, PromptField& line, int32_t start, int32_t& length,
            ReplyOrigin* origin = nullptr);

// Forgets the history and any key begun, as at program start. For tests
// only.
void reset_history_for_testing();

}  // namespace console
