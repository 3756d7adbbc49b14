// SPDX-License-Identifier: MIT
// Text that comes from a file or a name and is shown on the console: a
// control there could retitle, clear or reprogram the user's terminal, so
// each is shown as one "?". Every message, report and prompt of the suite
// that holds such a text shows it through shown_text, in every locale.
// The controls are the bytes 0 to 31 but the line end, DEL, the C1
// controls 128 to 159 and their UTF-8 form (C2 80 to C2 9F). A line end
// stays a line end: a record of several lines is shown as those lines.
// The file itself is never changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace suite {

// A byte below 128 as the screen shows it: a control byte other than the
// line end, or DEL, as "?".
inline char shown_byte(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return (code < 32 && byte != '\n') || code == 127 ? '?' : byte;
}

// The piece of a text that begins at one byte: its length in bytes, and
// whether it is a control, shown as one "?".
struct ScreenPiece {
  std::size_t length;
  bool control;
};

// The piece at byte at of text (at < text.size()). Where the screen
// speaks UTF-8, a well-formed sequence of a character that is no control
// is one piece, shown as it is (so "€", E2 82 AC, stays whole); elsewhere
// the screen reads each byte by itself, and every byte 128 to 159 is a
// control. A byte 160 to 255 that starts no sequence is shown as it is
// (the Latin-1 "é" of a name). In both, C2 80 to C2 9F is one control.
ScreenPiece screen_piece(std::string_view text, std::size_t at, bool utf8);

// The text with each control as one "?", for a screen that speaks UTF-8
// or not.
std::string shown_text(std::string_view text, bool utf8);

// The same for this program's screen (utf8_console, screen_charset.h).
std::string shown_text(std::string_view text);

}  // namespace suite
