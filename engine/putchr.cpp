// SPDX-License-Identifier: MIT
#include "engine/putchr.h"

#include <cstdio>

#include "common/channels.h"

namespace engine {

int32_t putchr(int32_t channel, uint8_t byte) {
  std::FILE* file = suite::channel_file(channel);
  if (file == nullptr) return 1;
  // putc returns the byte as 0 to 255, so even 255 is distinct from EOF.
  return std::putc(byte, file) == EOF ? 1 : 0;
}

}  // namespace engine
