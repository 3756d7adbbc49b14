// SPDX-License-Identifier: MIT
// The start scanner: finds the start positions that a search plan lets
// through, reading nothing but the plan (engine/search_plan.h) and the
// text. first_candidate (here and in engine/scan.cpp) is the same on every
// processor; the routines under "Per processor" come from one source per
// processor family, chosen by CMake: engine/scan_x86.cpp on x86-64 (vector
// scans of 16, 32 and 64 bytes, picked for the processor at hand),
// engine/scan_wasm.cpp in WebAssembly (16-byte vectors, four a round),
// engine/scan_portable.cpp elsewhere (the tables, one start at a time).
#pragma once

#include <bit>
#include <cstdint>

#include "engine/search_plan.h"

namespace engine {

// Per processor.
//
// The first index from pos on (pos <= len) that holds c, or len; with
// vectors of 16 bytes or more set (engine/vector_width.h), the next 16
// bytes are looked at first.
int32_t find_byte(const uint8_t* text, int32_t pos, int32_t len, uint8_t c, int vector_width);
// Which 64-byte scan a plan of the searched and confirming sets takes, if
// the processor has one and the plan's vector width allows it.
SearchPlan::Scan64 choose_scan64(const SearchPlan& plan);
// The first start in [i, limit) that passes a plan of Search::kVector, or
// limit.
int32_t scan_vectors(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t i,
                     int32_t limit);

// The first start in [i, limit) that the plan's search lets through, or
// limit; for a search that finds the end of a streak, the start before
// that streak (engine/scan.cpp).
int32_t scan_from(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t i,
                  int32_t limit);

// The first start index from i on (i <= len) at which an attempt may
// succeed by the plan; an attempt at every index skipped would fail.
// Returns at most len. Starts too close to the end for the plan's offsets
// are all tried.
inline int32_t first_candidate(const SearchPlan& plan, const uint8_t* text, int32_t len,
                               int32_t i) {
  const int32_t limit = len - plan.reach;
  if (plan.search == SearchPlan::Search::kEvery || i >= limit) return i;
  // The common case straight to the processor's scans.
  if (plan.search == SearchPlan::Search::kVector && !plan.transition) {
    return scan_vectors(plan, text, len, i, limit);
  }
  return scan_from(plan, text, len, i, limit);
}

// The scan through the plan's tables, one start at a time: the first
// start in [p, limit) that passes, or limit. Where no vector scan serves,
// and past a vector scan's last whole block.
inline int32_t scan_tables(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t p,
                           int32_t limit) {
  for (; p < limit; ++p) {
    if (plan.searched_table[text[p + plan.searched_offset]] && plan.passes(text, len, p)) return p;
  }
  return limit;
}

// The first start q + k, for the bits k of m from the lowest, that
// passes: true with p that start.
inline bool pick(const SearchPlan& plan, const uint8_t* text, int32_t len, uint64_t m, int32_t q,
                 int32_t& p) {
  for (; m != 0; m &= m - 1) {
    const int32_t r = q + std::countr_zero(m);
    if (plan.passes(text, len, r)) {
      p = r;
      return true;
    }
  }
  return false;
}

}  // namespace engine
