// SPDX-License-Identifier: MIT
// Standard output for every program of the suite: all messages, prompts,
// echoes and reports go here, nothing to the error stream. A write that
// does not end with a line end is flushed at once so that a prompt is on
// the screen before the program waits for a key.
// On Windows, when standard output is the console, the bytes are taken as
// UTF-8 (a byte that starts no valid sequence as its Latin-1 character)
// and written as UTF-16, so that they show whatever the console's code
// page; anywhere else they are written as they are, as on POSIX systems
// (output_posix.cpp, output_windows.cpp).
#pragma once

#include <string_view>

namespace suite {

void write_out(std::string_view bytes);
void write_out(char byte);

// The platform's part: the bytes to standard output, flushed at once
// unless they end with a line end.
void write_standard_output(std::string_view bytes);

}  // namespace suite
