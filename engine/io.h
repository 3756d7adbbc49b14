// SPDX-License-Identifier: MIT
// Whole-file reading and writing for the engine and the programs that link
// it, on the run's file channels (common/channels.h), which the caller
// hands to every routine. Files are byte streams: nothing is translated.
// Every failure ends the program through the fatal exits with the file's
// name in the message.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/channels.h"

namespace engine {

void openru(suite::Channels& channels, std::string_view name, int32_t channel);
void openwu(suite::Channels& channels, std::string_view name, int32_t channel);
void closu(suite::Channels& channels, int32_t channel, std::string_view name);

// Reads the whole file into array[0..count-1]; more than capacity bytes
// ends the program with "File is too big to process: ".
void readfu(suite::Channels& channels, std::string_view name, int32_t channel, int32_t capacity,
            int32_t& count, uint8_t* array);

// namlen above 0: writes array[0..count-1] as the new content of the named
// file. namlen -1: writes to the open channel and closes it. 0 or below -1:
// writes to the open channel and leaves it open.
void writfu(suite::Channels& channels, std::string_view name, int32_t namlen, int32_t channel,
            int32_t capacity, int32_t count, const uint8_t* array);

}  // namespace engine
