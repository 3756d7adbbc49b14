// SPDX-License-Identifier: MIT
#include "programs/argssun/argssun.h"

#include <algorithm>
#include <cstring>

#include "common/last_column.h"

namespace argssun {

void args(int32_t maxcnt, int argc, const char* const* argv, int32_t& count, ArgField* fields) {
  count = argc > 1 ? argc - 1 : 0;
  if (count > maxcnt) count = -1;
  for (int32_t i = 0; i < count; ++i) {
    ArgField& field = fields[i];
    const char* arg = argv[i + 1];
    field.text.fill(' ');
    const std::size_t n = std::min<std::size_t>(std::strlen(arg), kArgFieldSize);
    std::copy_n(arg, n, field.text.begin());

    // The length ends at the last printable character other than the
    // blank: trailing blanks, control bytes and bytes above 126 are left
    // out.
    field.len = suite::last_column(field.text, 1, kArgFieldSize, [](char ch) {
      const unsigned char byte = static_cast<unsigned char>(ch);
      return byte > ' ' && byte <= '~';
    });
    if (field.len == 0) {
      field.len = 1;
      field.text[0] = ' ';
    }
  }
}

}  // namespace argssun
