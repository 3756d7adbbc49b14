// SPDX-License-Identifier: MIT
// The matcher's vector scans: one source per processor family, chosen by
// CMake (scan_x86.cpp on x86-64, scan_portable.cpp elsewhere). Each source
// defines the Matcher's scans of start positions (scan, choose_wide and
// the vector width's settings) and the byte search below; the search plan
// they read is made in search_plan.cpp.
#pragma once

#include <cstdint>

namespace engine {

// The first index from pos on (pos <= len) that holds c, or len.
int32_t find_byte(const uint8_t* text, int32_t pos, int32_t len, uint8_t c);

}  // namespace engine
