// SPDX-License-Identifier: MIT
// Text that comes from a file and is shown on the console: a control byte
// or DEL there could retitle, clear or reprogram the user's terminal, so
// each is shown as "?". A line end stays a line end: a record of several
// lines is shown as those lines. The file itself is never changed.
#pragma once

#include <string>
#include <string_view>

namespace suite {

inline char shown_byte(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return (code < 32 && byte != '\n') || code == 127 ? '?' : byte;
}

inline std::string shown_text(std::string_view text) {
  std::string shown(text);
  for (char& byte : shown) byte = shown_byte(byte);
  return shown;
}

}  // namespace suite
