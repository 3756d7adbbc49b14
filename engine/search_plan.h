// SPDX-License-Identifier: MIT
// The search plan: how next_candidate finds the start positions worth an
// attempt. plan_search makes it once per pair from the compiled original,
// a sample of the text and the matcher's vector width; the start scanner
// (engine/scan.h) then only reads it, the width included. It is the one
// hand-off between them. The words used here are those of
// engine/matcher.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/byte_class.h"
#include "engine/compiled_original.h"

namespace engine {

struct SearchPlan {
  // How the start positions are found: all of them; memchr for a rare
  // searched byte; a scan of the searched and the confirming offset, by
  // vectors where the processor has them, else through the tables.
  enum class Search : uint8_t { kEvery, kByte, kVector };
  // The 64-byte scan the search takes, if any: two single bytes, two sets
  // of at most two ranges, or any two sets through tables.
  enum class Scan64 : uint8_t { kNone, kBytes, kRanges, kSets };
  // A byte set as at most four ranges lo..lo+span, for the vector scans.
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
  // The search finds the end of a streak of streak_set (see
  // streak_then_byte in engine/search_plan.cpp); the start lies before
  // that streak.
  bool transition = false;
  ByteClass streak_set{};
  // The first repetition, when only one-byte elements (skip_width bytes)
  // come before it; -1 otherwise.
  int32_t skip_repeat = -1;
  int32_t skip_width = 0;

  // A start p can match only if the byte at p + searched_offset is in the
  // searched set (searched_byte, searched_ranges, searched_table) and,
  // when confirm_offset >= 0, the byte at p + confirm_offset in the
  // confirming set. Starts from len - reach on lack those bytes and are all
  // tried.
  Search search = Search::kEvery;
  int32_t searched_offset = 0;
  int32_t confirm_offset = -1;
  int32_t reach = 0;
  uint8_t searched_byte = 0;
  Ranges searched_ranges;
  Ranges confirm_ranges;
  bool searched_in_ranges = false;  // the searched set fits in searched_ranges
  bool confirm_in_ranges = false;   // the confirming set fits in confirm_ranges
  Scan64 scan64 = Scan64::kNone;
  // The widest vectors the scans may use (engine/vector_width.h), as the
  // matcher was set.
  int vector_width = 0;
  // Not single bytes, but both sets (or the searched one alone) fit in two
  // ranges each: lo and span of each, the searched set's first.
  bool few_ranges = false;
  std::array<uint8_t, 8> range_bytes{};
  // The bits that the 8 bytes from where the search stops hold in every
  // occurrence (in memory order, as loaded from the text).
  uint64_t prefix_mask = 0;
  uint64_t prefix_bits = 0;
  Nibbles searched_nibbles;
  Nibbles confirm_nibbles;
  std::array<bool, 256> searched_table{};
  std::array<bool, 256> confirm_table{};

  // The searched set is a single byte, and so is the confirming set if
  // there is one, as for most literal originals. Without one, the searched
  // byte stands in for it.
  bool single_bytes() const {
    return searched_in_ranges && searched_ranges.n == 1 && searched_ranges.span[0] == 0 &&
           (confirm_offset < 0 ||
            (confirm_in_ranges && confirm_ranges.n == 1 && confirm_ranges.span[0] == 0));
  }
  // The offset and byte that a vector scan tests beside the searched ones:
  // the confirming ones, or without them the searched ones again.
  int32_t paired_offset() const { return confirm_offset < 0 ? searched_offset : confirm_offset; }
  uint8_t paired_byte() const {
    return confirm_offset < 0 ? searched_ranges.lo[0] : confirm_ranges.lo[0];
  }
  bool confirmed(const uint8_t* text, int32_t p) const {
    return confirm_offset < 0 || confirm_table[text[p + confirm_offset]];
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

// The bytes of sample windows spread over the text, counted to tell the
// rare from the common. The counts are kept for later plans on the same
// text.
class TextSample {
 public:
  // Windows of kWindowBytes bytes, kWindows of them spread over the text
  // (all of a short one).
  static constexpr int32_t kWindows = 64;
  static constexpr int32_t kWindowBytes = 128;

  // The sample of text[0..len-1]: the counts of an earlier text are kept
  // where it had about the same length, for a few uses.
  void take(const uint8_t* text, int32_t len);

  const uint8_t* text = nullptr;
  int32_t len = 0;
  std::array<int32_t, 256> count{};
  int32_t samples = 0;  // bytes counted

 private:
  int32_t sampled_len_ = -1;
  int32_t uses_ = 0;
};

// The plan for the compiled original on the sampled text, for scans of at
// most vector_width bytes (engine/vector_width.h): four decisions, one
// routine each, in order (engine/search_plan.cpp).
SearchPlan plan_search(const CompiledOriginal& original, const TextSample& sample,
                       int vector_width);

}  // namespace engine
