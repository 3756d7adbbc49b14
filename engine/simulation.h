// SPDX-License-Identifier: MIT
// All attempts of an original at once, a word of 64 states or a vector of
// two or four words per step:
// the matcher's search for originals with many repetitions, where each
// attempt on its own would walk them all. The opening comment of
// engine/simulation.cpp gives the method and its bound.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/byte_class.h"
#include "engine/state_cache.h"

namespace engine {

class Simulation {
 public:
  // Most states an original may have: one per byte a one-byte element
  // takes, one per repetition.
  static constexpr int32_t kMaxStates = 100000;

  // Starts an original of n states (n <= kMaxStates), stepped with vectors
  // of at most vector_width bytes (engine/vector_width.h); add_byte and
  // add_repeat then give them in order, and finish ends it.
  void begin(int32_t n, int vector_width);
  // A state that takes one byte of set; with eot, the end of the text
  // satisfies it without a byte.
  void add_byte(const ByteClass& set, bool eot);
  void add_literal(uint8_t byte);
  // A repetition of set, which takes as many bytes of it as follow.
  void add_repeat(const ByteClass& set);
  void finish();

  // The first place at which an attempt started at some place in
  // [from, len] succeeds (the end of the text included), -1 when none
  // does. skip(p) must give the first start from p on (at most len) at
  // which an attempt may succeed.
  template <typename Skip>
  int32_t first_end(const uint8_t* text, int32_t len, int32_t from, Skip skip) {
    for (int32_t p = from;; ++p) {
      if (top_ < 0) p = skip(p);  // no attempt under way
      const bool accepted = cached_step(p < len ? text[p] : kEndRow);
      if (accepted || p == len) {
        clear_live();
        return accepted ? p : -1;
      }
    }
  }

  // The least start in [from, end] whose attempt succeeds and ends at end,
  // -1 when none does.
  int32_t leftmost_start(const uint8_t* text, int32_t len, int32_t from, int32_t end);

  // Steps taken from the cache, and times it filled, since begin.
  int64_t cached_steps() const { return cached_steps_; }
  int64_t cache_fills() const { return fills_; }

 private:
  // Below this many words of live threads a step goes a word at a time:
  // a vector step would not pay for setting up.
  static constexpr int32_t kVectorFrom = 8;
  // The row of the tables that stands for the end of the text.
  static constexpr int kEndRow = 256;
  static constexpr int kRows = 256 + 1;
  // Words of a set of states: the states, the accepting one, and in the
  // reversed order a place before the first state.
  static constexpr int32_t kMaxWords = (kMaxStates + 1) / 64 + 1;

  void set_bit(std::array<uint64_t, kRows * 2 * kMaxWords>& table, int row, int half, int32_t k) {
    table[static_cast<size_t>((row * 2 + half) * words_ + k / 64)] |= uint64_t{1} << (k % 64);
  }
  void set_forward(int row, int half, int32_t k) { set_bit(forward_, row, half, k); }
  void set_backward(int row, int half, int32_t k) { set_bit(backward_, row, half, n_ - k); }
  // A thread enters at the first state; the threads at repetitions that
  // the byte of row stops pass on; then each thread takes the byte, or
  // ends. True when a thread has passed to the accepting state.
  bool step(int row);
  // The same step through the cache of sets: from it when the set and the
  // byte are known, else by step, noting what it gave.
  bool cached_step(int row);
  // The cache is full: emptied at once when it has served more steps
  // than it has cost, else left aside for as many steps as it lasted.
  void cache_filled();
  void clear_live();

  int32_t n_ = 0;      // states; state n_ accepts
  int32_t words_ = 1;  // words of a set of states
  int32_t added_ = 0;
  // Words of each table (and halves of them of next_stop_) mapped in
  // since the first begin.
  ptrdiff_t mapped_ = 0;
  // Words of states a vector step takes (engine/simulation_step.h), 1 for
  // none: chosen at begin.
  int step_words_ = 1;
  // The highest word of live_ that may be nonzero; -1 when all are 0.
  int32_t top_ = -1;
  // Per row (a byte value, or the end of the text), two sets of words_:
  // the states that take that byte, then the states that the byte passes
  // without taking it (repetitions that lack it; at the end of the text,
  // the repetitions and the states the end satisfies). forward_ numbers
  // state k as bit k; backward_ as bit n_ - k.
  std::array<uint64_t, kRows * 2 * kMaxWords> forward_;
  std::array<uint64_t, kRows * 2 * kMaxWords> backward_;
  // The repetitions, in each order.
  std::array<uint64_t, kMaxWords> repeats_;
  std::array<uint64_t, kMaxWords> repeats_backward_;
  // Per row and word w of forward_'s passed states: the first word from w
  // on that is not all passed.
  std::array<int32_t, kRows * kMaxWords> next_stop_;
  // Per row: the first word of forward_'s passed states that is all
  // passed, words_ when none is.
  std::array<int32_t, kRows> first_whole_;
  // The live threads' states. While stale_, the live states are the
  // cache's set cur_ (top_ its highest word), and live_ holds an earlier
  // set, nonzero up to word live_top_ at most.
  std::array<uint64_t, kMaxWords + 1> live_;
  bool stale_ = false;
  int32_t live_top_ = -1;
  // The cache of sets, when its storage could be had; cur_ the live set's
  // number in it (StateCache::kNone: not in it).
  StateCache cache_;
  bool caching_ = false;
  int32_t cur_ = StateCache::kNone;
  // Since the cache was last emptied: steps from it and steps taken by
  // step; while plain_left_ > 0, steps bypass it.
  int64_t hits_ = 0;
  int64_t misses_ = 0;
  int64_t plain_left_ = 0;
  int64_t cached_steps_ = 0;
  int64_t fills_ = 0;
};

}  // namespace engine
