// SPDX-License-Identifier: MIT
// One byte to a file channel of the run's table.
#pragma once

#include <cstdint>

#include "common/channels.h"

namespace engine {

// 0: written; 1: the write failed.
int32_t putchr(const suite::Channels& channels, int32_t channel, uint8_t byte);

}  // namespace engine
