// SPDX-License-Identifier: MIT
#include "programs/argssun/argssun.h"

#include <algorithm>
#include <cstring>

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

    field.len = 0;
    for (int32_t col = kArgFieldSize; col >= 1; --col) {
      const unsigned char byte = static_cast<unsigned char>(field.text[col - 1]);
      if (byte >= 33 && byte <= 126) {
        field.len = col;
        break;
      }
    }
    if (field.len == 0) {
      field.len = 1;
      field.text[0] = ' ';
    }
  }
}

}  // namespace argssun
