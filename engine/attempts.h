// SPDX-License-Identifier: MIT
// The attempts: the compiled original tried at one start position at a
// time, as the language defines a match, with what earlier attempts of the
// same dosubs call saw kept to spare the later ones the same walk: the
// notes at each repetition and the stream tables of the long stretches.
// They read the compiled original and the search plan, and own all they
// write. The opening comment of engine/matcher.cpp gives their bound.
#pragma once

#include <array>
#include <cstdint>

#include "engine/compiled_original.h"
#include "engine/search_plan.h"
#include "engine/two_way.h"

namespace engine {

class Attempts {
 public:
  // What reaching a repetition costs, in bytes of a streak.
  static constexpr int64_t kVisit = 4;
  // A long stretch is tested byte by byte until that has cost
  // kStretchBudget tests per byte of the text and of the stretch; from then
  // on it streams.
  static constexpr int64_t kStretchBudget = 4;

  // Starts the attempts at a new original and its plan, which must stay
  // as they are until the next begin: forgets what earlier ones saw.
  void begin(const CompiledOriginal& original, const SearchPlan& plan);

  // Tries the original at start index i (0-based, i == len is the end of
  // the text). On success returns true with end the index after the
  // occurrence (end == i for an empty one). On failure returns false with
  // end the next start worth trying: when the original begins with m
  // one-byte elements and a repetition, and the attempt got through them
  // to the repetition's streak ending at q, every start up to q - m that gets
  // through them reaches the same q and fails the same way.
  bool match_at(const uint8_t* text, int32_t len, int32_t i, int32_t& end);

  // Repetitions reached by the attempts since begin (kVisit each) and the
  // bytes their streaks took; counted only past few elements.
  int64_t walked() const { return walked_; }

 private:
  using Element = CompiledOriginal::Element;
  using Stretch = CompiledOriginal::Stretch;
  // What an earlier attempt saw at a repetition: the streak it walked
  // from `from` stops at `stop`; an attempt whose streak stopped at `seen` went on
  // to fail (result -1) or to end at result.
  struct StreakMemo {
    int32_t from, stop, seen, result;
  };
  // How a long stretch is being tested: the bytes tested one by one so
  // far, and once past its budget (streaming), the first start followed,
  // how far the text is read, and the top of the state's nonzero words.
  struct Stream {
    int64_t spent;
    bool streaming;
    int32_t from;
    int32_t at;
    int32_t top;
  };

  // Where the one-byte element el of o ends when it matches at pos, else
  // -1.
  static int32_t take(const CompiledOriginal& o, const Element& el, const uint8_t* text,
                      int32_t len, int32_t pos);
  // Where the long stretch s ends when it matches from pos, else -1.
  int32_t stretch_at(int32_t s, const uint8_t* text, int32_t len, int32_t pos);
  bool stretch_walk(const Stretch& st, Stream& sm, const uint8_t* text, int32_t len,
                    int32_t& pos) const;
  void stretch_start(const Stretch& st, Stream& sm, int32_t from);
  [[noreturn]] void fail_at_error() const;
  // Notes the outcome of the current attempt at the first nvisited
  // repetitions it went through, and what it cost: those and their streaks.
  void remember(int32_t nvisited, int32_t result);

  const CompiledOriginal* original_ = nullptr;
  // The plan's skip_repeat, skip_width and vector_width, all the attempts
  // read of it.
  int32_t skip_repeat_ = -1;
  int32_t skip_width_ = 0;
  int vector_width_ = 0;
  bool remembers_ = false;
  int64_t walked_ = 0;
  std::array<Stream, CompiledOriginal::kMaxStretches> streams_;
  // Per long stretch with a needle: its search, asked first where the
  // needle must lie, so that a stretch whose needle the text lacks costs
  // each attempt one lookup.
  std::array<TwoWay, CompiledOriginal::kMaxStretches> needles_;
  // When stretch_at failed for want of its needle: the needle's next
  // place (-1: none); else -2.
  int32_t needle_next_ = -2;
  // Per long stretch: its stream table (bit k of row c: byte c fits its
  // k-th byte), then the state of the starts followed (bit k: the first
  // k + 1 bytes fit), built when the stretch first streams.
  std::array<uint64_t, CompiledOriginal::kStreamRows * CompiledOriginal::kMaxStretchWords>
      stream_bits_;
  // Per repetition (by element), what earlier attempts saw there; and the
  // repetitions the current attempt went through.
  std::array<StreakMemo, CompiledOriginal::kMaxPositions> memo_;
  std::array<int32_t, CompiledOriginal::kMaxPositions> visited_;
};

}  // namespace engine
