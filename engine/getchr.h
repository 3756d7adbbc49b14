// SPDX-License-Identifier: MIT
// One byte from a source: a file channel (above 0) or the internal text
// buffer (0 or below).
#pragma once

#include <cstdint>

namespace engine {

// 0: a byte was read; 1: end of input; 2: read error.
int32_t getchr(int32_t channel, uint8_t& byte);

}  // namespace engine
