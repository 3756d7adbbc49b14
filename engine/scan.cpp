// SPDX-License-Identifier: MIT
// The start scanner's routine on every processor: memchr for a rare
// searched byte, the processor's scans for the others, and the walk back
// to the start of a streak that the search found the end of.
#include "engine/scan.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// The first start in [i, limit) whose searched byte is plan.searched_byte
// and that passes, or limit.
int32_t scan_byte(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t i,
                  int32_t limit) {
  const int32_t offset = plan.searched_offset;
  for (int32_t from = i + offset; from < limit + offset;) {
    const void* found =
        std::memchr(text + from, plan.searched_byte, static_cast<size_t>(limit + offset - from));
    if (found == nullptr) break;
    const int32_t at = static_cast<int32_t>(static_cast<const uint8_t*>(found) - text);
    if (plan.passes(text, len, at - offset)) return at - offset;
    from = at + 1;
  }
  return limit;
}

}  // namespace

int32_t scan_from(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t i,
                  int32_t limit) {
  int32_t p = plan.search == SearchPlan::Search::kByte ? scan_byte(plan, text, len, i, limit)
                                                       : scan_vectors(plan, text, len, i, limit);
  if (plan.transition && p < limit) {
    // Back to the start of the streak, and to the start whose one-byte
    // elements end there: no start before it can succeed.
    while (p > i && plan.streak_set.has(text[p - 1])) --p;
    p = std::max(i, p - std::max(plan.skip_width - 1, 0));
  }
  return p;
}

}  // namespace engine
