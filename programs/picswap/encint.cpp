// SPDX-License-Identifier: MIT
#include "programs/picswap/encint.h"

#include <cstdio>

namespace picswap {

void encint(int32_t value, int32_t& length, EncintField& text) {
  // Right-justified in the 20 columns first, then moved to the front.
  char right[kEncintWidth + 1];
  std::snprintf(right, sizeof right, "%20d", static_cast<int>(value));
  int32_t first = 0;
  while (first < kEncintWidth && right[first] == ' ') ++first;
  int32_t last = kEncintWidth - 1;
  while (last >= first && right[last] == ' ') --last;
  length = last - first + 1;
  text.fill(' ');
  for (int32_t k = 0; k < length; ++k) text[k] = right[first + k];
}

}  // namespace picswap
