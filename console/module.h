// SPDX-License-Identifier: MIT
// The operations every console module provides to the portable layer
// lib0: congnu edits the reply key by key, a line-mode module reads whole
// lines. A program links lib0 with exactly one module.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/lib0.h"

namespace console {

// Writes an optional BEL (bell nonzero), the text, and a line end unless
// noeol is nonzero.
void outcon(int32_t noeol, int32_t bell, std::string_view text);

// Busy wait for the given CPU seconds; a negative time ends the program
// with "*** IDLE: invalid time".
void idle(float seconds);

// Runs one question on the prompt field; the reply comes back from
// column 1, blank-filled, and, when asked for, where its characters came
// from.
void incon(PromptField& field, ReplyOrigin* origin = nullptr);

// Reads one key for inkey: step 0 first read, 1 repeated read after a
// refused key, 2 the key was accepted (echo it and end the line).
void inconk(int32_t step, PromptField& field, char& key);

}  // namespace console
