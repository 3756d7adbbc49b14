// SPDX-License-Identifier: MIT
#include "engine/putchr.h"

#include <cstdio>

namespace engine {

// Reports a channel without a file as a failed write.
int32_t putchr(const suite::Channels& channels, int32_t channel, uint8_t byte) {
  std::FILE* file = channels.file(channel);
  if (file == nullptr) return 1;
  // Byte 255 comes back as 255, distinct from the negative EOF.
  return std::putc(byte, file) == EOF ? 1 : 0;
}

}  // namespace engine
