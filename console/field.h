// SPDX-License-Identifier: MIT
// Column tests on an 80-column prompt field, shared by the portable layer
// and the console modules. Columns count from 1.
#pragma once

#include <algorithm>
#include <cstdint>

#include "console/lib0.h"

namespace console {

// Column of the first colon, 0 when there is none.
inline int32_t first_colon(const PromptField& field) {
  const auto it = std::find(field.begin(), field.end(), ':');
  return it == field.end() ? 0 : static_cast<int32_t>(it - field.begin()) + 1;
}

// True when columns from..to hold only blanks; the part of the range
// outside the field counts as blank.
inline bool all_blank(const PromptField& field, int32_t from, int32_t to) {
  for (int32_t col = std::max(from, 1); col <= std::min(to, kFieldWidth); ++col) {
    if (field[col - 1] != ' ') return false;
  }
  return true;
}

}  // namespace console
