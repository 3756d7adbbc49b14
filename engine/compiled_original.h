// SPDX-License-Identifier: MIT
// The compiled original of one pair, as the matcher reads it: a list of
// elements, each with the set of bytes it takes, built once per dosubs
// call by compile instead of once per start position, and only read after
// (by the search plan, the attempts and the simulation). An attempt starts
// in exact mode and the mode switches are positions of the original, so
// the case mode of every element, and with it its byte set, is settled
// before the scan. The words used here are those of engine/matcher.h.
#pragma once

#include <array>
#include <cstdint>

#include "engine/byte_class.h"
#include "engine/pair.h"

namespace engine {

struct CompiledOriginal {
  // Most positions an original may have; the programs' originals hold at
  // most 100000 (retext's orgsiz).
  static constexpr int32_t kMaxPositions = 100000;
  // A stretch of at least kLongStretch one-byte elements is long.
  static constexpr int32_t kLongStretch = 64;
  static constexpr int32_t kMaxStretches = kMaxPositions / kLongStretch + 1;
  // The words of all stretches' stream rows: a word per 64 bytes, and one
  // more per stretch at most.
  static constexpr int32_t kMaxStretchWords = kMaxPositions / 64 + kMaxStretches;
  // The rows of a stretch's stream table: one per byte value, then the
  // state of the starts it follows.
  static constexpr int32_t kStreamRows = 256 + 1;
  // An original of at most kFewElements elements keeps its attempts cheap
  // without notes or the simulation.
  static constexpr int32_t kFewElements = 8;

  // The one-byte kinds first. kStretch: the first element of a long
  // stretch, a literal if its length is above 0, else a class; an attempt
  // takes the stretch whole.
  enum class Op : uint8_t { kLiteral, kClass, kRepeat, kError, kStretch };
  struct Element {
    Op op;
    bool eot;           // a class: the end of the text satisfies it
    bool one_stop;      // kRepeat: its streak stops only at stop_byte
    uint8_t stop_byte;  // kRepeat with one_stop
    union {
      int32_t literal;  // a literal: its first byte in literals
      int32_t set;      // a class, kRepeat: its byte set in classes
    };
    int32_t length;   // a literal: the bytes it takes
    int32_t stretch;  // kStretch: the long stretch it begins; else -1
  };
  // A long stretch: elements [first, last) between repetitions.
  struct Stretch {
    int32_t first;
    int32_t last;
    int32_t width;  // bytes it takes inside the text
    int32_t need;   // bytes it needs inside the text: past them, every
                    // element is one that the end of the text satisfies
    int32_t words;  // 64-bit words of one row of its stream table
    int32_t table;  // the first word of its stream table (Attempts)
    int32_t rare;   // the byte of it whose set has the fewest members
    ByteClass rare_set;
    // Its needle: its longest literal of at least kLongStretch bytes, the
    // element and the offset of its first byte in the stretch; -1 when no
    // literal is that long.
    int32_t needle;
    int32_t needle_at;
    // No repetition comes before it: it lies at the same offset from every
    // start whose elements before it lie inside the text.
    bool fixed_offset;
  };

  // Compiles pair.orgstr/orgmod positions 1..orgmax (at most
  // kMaxPositions) and finds the long stretches.
  void compile(const CompiledPair& pair);

  // Elements [0, nelements) in elements; literals and classes hold their
  // bytes and sets.
  int32_t nelements = 0;
  int32_t nliterals = 0;
  int32_t nclasses = 0;
  // True when an attempt can reach a code the compiler never produces: the
  // last element is then kError, and error_char and error_code are the
  // position's orgstr and orgmod bytes.
  bool has_error = false;
  uint8_t error_char = 0;
  uint8_t error_code = 0;
  int32_t nstretches = 0;
  int32_t stretch_words = 0;  // words of all stream tables and states

  // The kind an element was compiled as: a kStretch element is its
  // literal or its class.
  static Op kind(const Element& el) {
    if (el.op != Op::kStretch) return el.op;
    return el.length > 0 ? Op::kLiteral : Op::kClass;
  }
  bool few_elements() const { return nelements <= kFewElements; }
  // The fewest bytes an occurrence can take: a class that the end of the
  // text satisfies and a repetition may take none.
  int32_t min_length() const;
  // The byte set of the k-th byte from element e on, when the elements up
  // to it take one byte each; with eot, whether the end of the text may
  // stand in for that byte.
  bool one_byte_set(int32_t e, int32_t k, ByteClass& set, bool* eot = nullptr) const;

  std::array<Element, kMaxPositions> elements;
  std::array<uint8_t, kMaxPositions> literals;
  std::array<ByteClass, kMaxPositions> classes;
  std::array<Stretch, kMaxStretches> stretches;

 private:
  void emit(ByteClass& set, bool eot, bool negate, bool repeat);
  void find_stretches();
};

}  // namespace engine
