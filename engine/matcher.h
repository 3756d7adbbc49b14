// The compiled original of one pair, as the matcher uses it: a list of
// elements, each with the set of bytes it takes, built once per dosubs call
// instead of once per start position. An attempt starts in exact mode and
// the mode switches are positions of the original, so the case mode of
// every element, and with it its byte set, is known before the scan.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "engine/pair.h"

namespace engine {

// A set of byte values, one bit each.
class ByteClass {
 public:
  bool has(uint8_t c) const { return (bits_[c >> 6] >> (c & 63)) & 1; }
  void add(int c) { bits_[c >> 6] |= uint64_t{1} << (c & 63); }
  void add_range(int first, int last);
  void invert();
  void clear() { bits_ = {}; }
  int count() const;
  // The smallest member; only for a class with at least one.
  int first() const;
  // Calls f with each member, smallest first.
  template <typename F>
  void for_each(F f) const {
    for (int w = 0; w < 4; ++w) {
      for (uint64_t word = bits_[w]; word != 0; word &= word - 1) {
        f(w * 64 + std::countr_zero(word));
      }
    }
  }

 private:
  std::array<uint64_t, 4> bits_{};
};

class Matcher {
 public:
  // Most positions an original may have; the programs' originals hold at
  // most 100000 (retext's orgsiz).
  static constexpr int32_t kMaxPositions = 100000;

  // Compiles pair.orgstr/orgmod positions 1..orgmax (at most kMaxPositions).
  void compile(const CompiledPair& pair);

  // True when an attempt can reach a code the compiler never produces;
  // such an attempt writes the codes and ends with "Program error in
  // dosubs", so every start position must then be tried in order.
  bool has_error() const { return has_error_; }

  // Tries the original at start index i (0-based, i == len is the end of
  // the text). On success returns true with end the index after the
  // occurrence (end == i for an empty one).
  bool match_at(const uint8_t* text, int32_t len, int32_t i, int32_t& end) const;

  // The first start index from i on (i <= len) at which an attempt may
  // succeed; an attempt at every index skipped would fail. Returns at most
  // len. Calls within one scan must come with i never decreasing.
  int32_t next_candidate(const uint8_t* text, int32_t len, int32_t i);

 private:
  enum class Op : uint8_t { kLiteral, kClass, kRepeat, kError };
  struct Element {
    Op op;
    bool eot;         // kClass: succeeds at the end of the text
    uint8_t c, code;  // kError: the position's orgstr and orgmod bytes
    int32_t first;    // kLiteral: index into literals_; kClass, kRepeat: into classes_
    int32_t length;   // kLiteral: bytes in the run
  };
  // How next_candidate finds the start positions.
  enum class Search : uint8_t { kEvery, kByte, kFewBytes, kTable };

  void emit(ByteClass& set, bool eot, bool negate, bool repeat);
  void plan_search();

  int32_t nelements_ = 0;
  int32_t nliterals_ = 0;
  int32_t nclasses_ = 0;
  bool has_error_ = false;

  // The search: the bytes (or table) the text must hold at offset
  // search_offset_ from a start position that can match.
  Search search_ = Search::kEvery;
  int32_t search_offset_ = 0;
  int nbytes_ = 0;
  std::array<uint8_t, 3> bytes_{};
  std::array<int32_t, 3> next_at_{};  // next index of each of bytes_, or len
  std::array<bool, 256> table_{};

  std::array<Element, kMaxPositions> elements_;
  std::array<uint8_t, kMaxPositions> literals_;
  std::array<ByteClass, kMaxPositions> classes_;
};

}  // namespace engine
