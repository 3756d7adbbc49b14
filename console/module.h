// SPDX-License-Identifier: MIT
// The operations every console module provides to the portable layer
// lib0: congnu edits the reply key by key, a line-mode module reads whole
// lines. A program links lib0 with exactly one module.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/lib0.h"

namespace console {

// outcon's two flags, by their codes: the no-line-end flag and the bell
// flag.
enum class LineEnd : int32_t { kWrite = 0, kNone = 1 };
enum class Bell : int32_t { kNone = 0, kRing = 1 };

// Writes a BEL when asked to, the text, and a line end unless told not to.
// The text is shown as suite::shown_text shows it: a name or an excerpt of
// a file in a message brings no control to the screen.
void outcon(LineEnd noeol, Bell bell, std::string_view text);

// Busy wait for the given CPU seconds; a negative time ends the program
// with "*** IDLE: invalid time".
void idle(float seconds);

// Runs one question on the prompt field; the reply comes back from
// column 1, blank-filled, and, when asked for, where its characters came
// from.
void incon(PromptField& field, ReplyOrigin* origin = nullptr);

// The steps of inconk, by their codes.
enum class KeyStep : int32_t {
  kFirst = 0,     // the first read
  kAgain = 1,     // a read after a refused key
  kAccepted = 2,  // the key was accepted: echo it and end the line
};

// Reads one key for inkey, or ends its question.
void inconk(KeyStep step, PromptField& field, char& key);

}  // namespace console
