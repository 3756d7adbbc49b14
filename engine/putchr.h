// SPDX-License-Identifier: MIT
// One byte to a file channel.
#pragma once

#include <cstdint>

namespace engine {

// 0: written; 1: the write failed.
int32_t putchr(int32_t channel, uint8_t byte);

}  // namespace engine
