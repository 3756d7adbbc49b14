// SPDX-License-Identifier: MIT
// One byte from a source: a file channel of the run's table (above 0) or
// the internal text buffer (0 or below).
#pragma once

#include <cstdint>

#include "common/channels.h"
#include "engine/intio.h"

namespace engine {

// 0: a byte was read; 1: end of input; 2: read error.
int32_t getchr(Ciobuf& ciobuf, const suite::Channels& channels, int32_t channel, uint8_t& byte);

// The same for a caller that reads files only: a channel of 0 or below
// holds no file and reads as an error.
int32_t getchr(const suite::Channels& channels, int32_t channel, uint8_t& byte);

}  // namespace engine
