// SPDX-License-Identifier: MIT
// The scans on processors without a vector source of their own: start
// positions are found through the plan's byte tables, one start at a time,
// and a byte with memchr. See engine/scan.h.
#include <cstdint>
#include <cstring>

#include "engine/matcher.h"
#include "engine/scan.h"
#include "engine/vector_width.h"

namespace engine {

int32_t find_byte(const uint8_t* text, int32_t pos, int32_t len, uint8_t c) {
  const void* stop =
      pos < len ? std::memchr(text + pos, c, static_cast<size_t>(len - pos)) : nullptr;
  return stop == nullptr ? len : static_cast<int32_t>(static_cast<const uint8_t*>(stop) - text);
}

int vector_width_in_use() { return 0; }

void Matcher::choose_wide(SearchPlan& plan) { plan.wide = Wide::kNone; }

int32_t Matcher::scan(const uint8_t* text, int32_t len, int32_t i, int32_t limit) const {
  return scan_tables(text, len, i, limit);
}

}  // namespace engine
