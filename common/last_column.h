// SPDX-License-Identifier: MIT
// The last column of a blank-filled text that holds a character of
// interest: where a reply, a default, an argument or a stored title ends.
#pragma once

#include <cstdint>

namespace suite {

// The last column among from to to (columns count from 1: column n is
// text[n - 1]) whose character passes the test; 0 when none does.
template <class Text, class Test>
int32_t last_column(const Text& text, int32_t from, int32_t to, Test test) {
  for (int32_t col = to; col >= from; --col) {
    if (test(text[col - 1])) return col;
  }
  return 0;
}

}  // namespace suite
