// SPDX-License-Identifier: MIT
// The start scanner's per-processor routines where there is no vector
// source of its own: start positions are found through the plan's byte
// tables, one start at a time, and a byte with memchr. See engine/scan.h.
#include <cstdint>
#include <cstring>

#include "engine/scan.h"
#include "engine/vector_width.h"

namespace engine {

int32_t find_byte(const uint8_t* text, int32_t pos, int32_t len, uint8_t c, int) {
  const void* stop =
      pos < len ? std::memchr(text + pos, c, static_cast<size_t>(len - pos)) : nullptr;
  return stop == nullptr ? len : static_cast<int32_t>(static_cast<const uint8_t*>(stop) - text);
}

int vector_width_in_use(int) { return 0; }

SearchPlan::Scan64 choose_scan64(const SearchPlan&) { return SearchPlan::Scan64::kNone; }

int32_t scan_vectors(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t i,
                     int32_t limit) {
  return scan_tables(plan, text, len, i, limit);
}

}  // namespace engine
