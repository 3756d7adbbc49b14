// SPDX-License-Identifier: MIT
#include "console/charset.h"

#include <array>
#include <string>

#include "common/output.h"

namespace console {

void write_field_text(std::string_view text, bool utf8) {
  if (!utf8) {
    suite::write_out(text);
    return;
  }
  // At most two bytes a column; one write per 80 columns.
  std::array<char, 160> bytes;
  while (!text.empty()) {
    const std::string_view part = text.substr(0, bytes.size() / 2);
    std::size_t n = 0;
    for (const char ch : part) {
      const auto code = static_cast<unsigned char>(ch);
      if (code < 0x80) {
        bytes[n++] = ch;
      } else {
        bytes[n++] = static_cast<char>(0xC0 | (code >> 6));
        bytes[n++] = static_cast<char>(0x80 | (code & 0x3F));
      }
    }
    suite::write_out(std::string_view(bytes.data(), n));
    text.remove_prefix(part.size());
  }
}

void write_prompt_line(std::string_view line, int32_t first_field, bool utf8) {
  const std::size_t cut = first_field > 1 ? static_cast<std::size_t>(first_field - 1) : 0;
  if (!utf8 || cut >= line.size()) {
    suite::write_out(line);
    return;
  }
  if (cut > 0) suite::write_out(line.substr(0, cut));
  write_field_text(line.substr(cut), true);
}

}  // namespace console
