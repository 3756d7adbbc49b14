// SPDX-License-Identifier: MIT
// The text index: which byte pairs (two adjacent bytes) the current text
// holds, as 256 x 256 bits, so that a pair whose original needs two
// adjacent bytes the text never holds side by side is known to find
// nothing without a scan. Kept as part of the engine's run state
// (engine/run_state.h), used by dosubs.
//
// Words, one meaning each:
// - byte pair: two bytes that stand side by side in a text, in order.
// - known: the index holds every byte pair of the text it was kept for,
//   named by where the text lies and its length; it may hold more (a
//   replacement adds the byte pairs it makes, but those it removes stay).
//   It is built once pairs have found nothing kMisses times in a row, and
//   forgotten wherever the text changes in a way it does not follow: a
//   selection, a deselection, a case change, a new run, or a caller that
//   writes the text itself.
#pragma once

#include <array>
#include <cstdint>

#include "common/first_use.h"
#include "engine/compiled_original.h"

namespace engine {

class TextIndex {
 public:
  // Pairs that find nothing in a row before the index is built.
  static constexpr int32_t kMisses = 8;
  // Members of byte sets tested per original; past them a pair of
  // positions where both are sets of several bytes is taken to be there.
  static constexpr int32_t kSetBudget = 4096;

  // Called by dosubs before the search of text[0..len-1]: keeps the index
  // when it was kept for this text, else forgets it, and builds it when it
  // is due. True when the index is known for the text.
  bool prepare(const uint8_t* text, int32_t len);

  // False when the known index proves that the original cannot match:
  // it needs, at two adjacent positions of one occurrence, a byte of one
  // set followed by a byte of another (both bytes inside the text), and no
  // byte pair of the text is such a pair.
  bool may_match(const CompiledOriginal& original) const;

  // The search of the call found nothing; the text is unchanged.
  void found_nothing() {
    if (misses_ < kMisses) ++misses_;
  }
  // The search found something. A replacement that wrote new text
  // [from, to) into out, followed in the new text by the byte next when
  // has_next, adds its byte pairs, the two junctions included.
  void found_something() { misses_ = 0; }
  void add_written(const uint8_t* out, int32_t from, int32_t to, bool has_next, uint8_t next);
  // The new text of the call is text[0..len-1].
  void moved(const uint8_t* text, int32_t len) {
    text_ = text;
    len_ = len;
  }

  // The text changed in a way the index does not follow.
  void forget() {
    known_ = false;
    misses_ = 0;
  }
  bool known() const { return known_; }
  // True when this index, known, holds every byte pair that other holds.
  bool covers(const TextIndex& other) const;
  // Builds the index of text[0..len-1] now.
  void build(const uint8_t* text, int32_t len);

 private:
  // Bit b of row a: the byte pair a, b.
  using Bits = std::array<uint64_t, 256 * 4>;
  bool has(uint8_t a, uint8_t b) const { return ((*bits_)[a * 4 + b / 64] >> (b % 64)) & 1; }
  void add(uint8_t a, uint8_t b) { (*bits_)[a * 4 + b / 64] |= uint64_t{1} << (b % 64); }
  // True when a byte of first is followed by a byte of second in a byte
  // pair; budget counts down the members of sets tested.
  bool meets(const ByteClass& first, const ByteClass& second, int32_t& budget) const;
  // In a build that checks it: ends the program unless the known index
  // holds every byte pair of text[0..len-1].
  void check(const uint8_t* text, int32_t len) const;

  suite::FirstUse<Bits> store_;
  Bits* bits_ = nullptr;
  bool known_ = false;
  int32_t misses_ = 0;
  const uint8_t* text_ = nullptr;
  int32_t len_ = 0;
};

}  // namespace engine
