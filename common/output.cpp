// SPDX-License-Identifier: MIT
#include "common/output.h"

namespace suite {

// Both overloads lead to the platform's writer, which empty text never reaches.
void write_out(std::string_view bytes) {
  if (bytes.empty()) return;
  write_standard_output(bytes);
}

void write_out(char byte) { write_out(std::string_view(&byte, 1)); }

}  // namespace suite
