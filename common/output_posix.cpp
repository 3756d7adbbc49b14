// SPDX-License-Identifier: MIT
#include <cstdio>

#include "common/output.h"

namespace suite {

void write_standard_output(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  // The stream's own buffering decides when text ending in a line end appears.
  if (!bytes.empty() && bytes.back() != '\n') std::fflush(stdout);
}

}  // namespace suite
