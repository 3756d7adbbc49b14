// SPDX-License-Identifier: MIT
#include "engine/getchr.h"

#include <cstdio>

#include "common/channels.h"
#include "engine/intio.h"

namespace engine {

int32_t getchr(int32_t channel, uint8_t& byte) {
  int32_t status;
  if (channel > 0) {
    std::FILE* file = suite::channel_file(channel);
    if (file == nullptr) return 2;
    int c = std::getc(file);
    if (c != EOF) {
      byte = static_cast<uint8_t>(c);
      status = 0;
    } else {
      status = std::ferror(file) ? 2 : -1;
    }
  } else {
    getbuf(byte, status);
  }
  if (status == -1) return 1;
  return status == 0 ? 0 : 2;
}

}  // namespace engine
