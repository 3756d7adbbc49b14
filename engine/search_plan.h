// SPDX-License-Identifier: MIT
// The search plan: how next_candidate finds the start positions worth an
// attempt. plan_search (search_plan.cpp) makes it once per pair from the
// compiled elements and a sample of the text; the matcher and the vector
// scans (scan.h) then only read it. It is the one hand-off between them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace engine {

struct SearchPlan {
  // How the start positions are found: all of them; memchr for a rare
  // byte; a scan of the searched and the confirming offset, by vectors
  // where the processor has them, else through the tables.
  enum class Search : uint8_t { kEvery, kByte, kVector };
  // The 64-byte scan the search takes, if any: two single bytes, two sets
  // of at most two ranges, or any two sets through tables.
  enum class Wide : uint8_t { kNone, kBytes, kRanges, kSets };
  // A byte set as at most four ranges lo..lo+span, for the vector scan.
  struct Ranges {
    int n = 0;
    std::array<uint8_t, 4> lo{};
    std::array<uint8_t, 4> span{};
  };
  // Any byte set for the 32-byte scan: per low half of a byte, one bit for
  // each high half that makes a member (bytes below 128 in lo, the others
  // in hi).
  struct Nibbles {
    std::array<uint8_t, 16> lo{};
    std::array<uint8_t, 16> hi{};
  };

  bool leading_repeat = false;
  bool transition = false;  // the search finds the end of a run: see run_then_byte
  // The first repetition, when only one-byte elements (skip_width bytes)
  // come before it; -1 otherwise.
  int32_t skip_repeat = -1;
  int32_t skip_width = 0;

  // A start p can match only if the byte at p + offset is in the searched
  // set (byte, ranges, table) and, when confirm_offset >= 0, the byte at
  // p + confirm_offset in confirm. Starts from len - reach on lack those
  // bytes and are all tried.
  Search search = Search::kEvery;
  int32_t offset = 0;
  int32_t confirm_offset = -1;
  int32_t reach = 0;
  uint8_t byte = 0;
  Ranges ranges;
  Ranges confirm_ranges;
  bool ranges_ok = false;   // the searched set fits in ranges
  bool confirm_ok = false;  // the confirming set fits in confirm_ranges
  Wide wide = Wide::kNone;
  // Not single bytes, but both sets (or the searched one alone) fit in two
  // ranges each: lo and span of each, the searched set's first.
  bool few_ranges = false;
  std::array<uint8_t, 8> range_bytes{};
  // The bits that the 8 bytes from where the search stops hold in every
  // occurrence (in memory order, as loaded from the text).
  uint64_t prefix_mask = 0;
  uint64_t prefix_bits = 0;
  Nibbles nibbles;
  Nibbles confirm_nibbles;
  std::array<bool, 256> table{};
  std::array<bool, 256> confirm{};

  // The searched set is a single byte, and so is the confirming set if
  // there is one, as for most literal originals. Without one, the searched
  // byte stands in for it.
  bool single_bytes() const {
    return ranges_ok && ranges.n == 1 && ranges.span[0] == 0 &&
           (confirm_offset < 0 ||
            (confirm_ok && confirm_ranges.n == 1 && confirm_ranges.span[0] == 0));
  }
  int32_t second_offset() const { return confirm_offset < 0 ? offset : confirm_offset; }
  uint8_t second_byte() const { return confirm_offset < 0 ? ranges.lo[0] : confirm_ranges.lo[0]; }
  bool confirmed(const uint8_t* text, int32_t p) const {
    return confirm_offset < 0 || confirm[text[p + confirm_offset]];
  }
  // A place p that the scan found passes when its confirming byte fits
  // and, with 8 bytes of text from p on, those bytes hold the bits that
  // every occurrence holds there (the bits in which all members of the
  // sets from p on agree).
  bool passes(const uint8_t* text, int32_t len, int32_t p) const {
    if (!confirmed(text, p)) return false;
    if (prefix_mask == 0 || len - p < 8) return true;
    uint64_t word;
    std::memcpy(&word, text + p, 8);
    return (word & prefix_mask) == prefix_bits;
  }
};

}  // namespace engine
