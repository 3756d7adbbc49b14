// SPDX-License-Identifier: MIT
#include "engine/getchr.h"

#include <cstdio>

namespace engine {

// Reads one byte from a file channel or the internal buffer and maps both sources' results to one
// set of status codes.
int32_t getchr(const suite::Channels& channels, int32_t channel, uint8_t& byte) {
  std::FILE* file = channels.file(channel);
  if (file == nullptr) return 2;
  const int c = std::getc(file);
  // getc returns EOF in both cases; ferror separates a failed read from the end.
  if (c == EOF) return std::ferror(file) ? 2 : 1;
  byte = static_cast<uint8_t>(c);
  return 0;
}

int32_t getchr(Ciobuf& ciobuf, const suite::Channels& channels, int32_t channel, uint8_t& byte) {
  if (channel > 0) return getchr(channels, channel, byte);
  int32_t status;
  getbuf(ciobuf, byte, status);
  return status == -1 ? 1 : status == 0 ? 0 : 2;
}

}  // namespace engine
