// SPDX-License-Identifier: MIT
// What a terminal would act on in the bytes a program wrote to it, beyond
// the bell, the backspace, the carriage return and the line end that the
// suite writes itself: any other control byte or DEL, a C1 control in its
// UTF-8 form (C2 80 to C2 9F), and a C1 control byte. On a screen that
// reads each byte by itself (utf8 false) that is every byte 128 to 159;
// on a UTF-8 screen one that follows an ASCII byte, which no sequence
// could have begun. Written from what terminals do, not from the suite's
// code, for the end-to-end tests and the fuzz targets.
#pragma once

#include <cstddef>
#include <string_view>

namespace testsupport {

inline std::size_t first_terminal_control(std::string_view screen, bool utf8) {
  for (std::size_t i = 0; i < screen.size(); ++i) {
    const auto code = static_cast<unsigned char>(screen[i]);
    const bool c1 = code >= 0x80 && code <= 0x9F;
    const auto before = i > 0 ? static_cast<unsigned char>(screen[i - 1]) : 0;
    if (code < 32 && code != '\a' && code != '\b' && code != '\r' && code != '\n') return i;
    if (code == 127) return i;
    if (c1 && (!utf8 || before == 0xC2 || before < 0x80)) return i;
  }
  return std::string_view::npos;
}

}  // namespace testsupport
