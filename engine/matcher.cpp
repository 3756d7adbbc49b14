// SPDX-License-Identifier: MIT
// Worst case. A pair's search over a text of n bytes costs
//
//   O(n * (S / 64 + 130))
//
// where S counts the original's states: a byte for each byte a one-byte
// element takes, one for each repetition. Two searches share the work:
// attempts, one start at a time, and the simulation (engine/simulation.h),
// which follows all attempts at once in O(n * S / 64).
// - Attempts cost O(n * (E + R + W / 64)), where E counts the elements
//   outside long stretches (a stretch is a row of one-byte elements between
//   repetitions; a long one takes at least 64 bytes), R the repetitions
//   and W the bytes of the long stretches. A short stretch holds at most
//   63 elements, so E + R <= 65 * (R + 1): with at most one repetition an
//   attempt costs at most 130 steps besides its long stretches, whatever
//   the text.
// - An original of more than 8 elements (kFewElements) with two
//   repetitions or more counts the repetitions its attempts reach and the
//   bytes their streaks take (a byte a quarter of a repetition, kVisit);
//   once that passes kSwitch times its words of states for each byte
//   searched, the simulation takes the search over for the rest of the
//   text. An attempt reaches at most
//   64 elements outside long stretches for each repetition it reaches, and
//   64 more, so the attempts cost at most O(n * (S / 64 + 1)) besides the
//   last one. Attempts at shorter originals reach at most 8 elements, and
//   each of their repetitions walks a byte at most once (below).
// Attempts stay cheap on their own because repetition never gives a byte
// back: each attempt is one walk, and where each element starts only grows
// with the attempt's start.
// - At most n + 1 attempts are made, and an attempt spends O(1) on each
//   element it reaches outside long stretches.
// - A repetition's streak is walked once: an attempt that reaches it
//   inside the streak an earlier attempt walked takes that streak's end; any other walk
//   starts past it. So each repetition walks each byte at most once.
// - A long stretch is tested byte by byte until that has cost
//   Attempts::kStretchBudget * (n + its width) tests; from then on it is
//   followed through the text once for all starts at a time, a word of 64
//   of its bytes per text byte (Shift-And). A long stretch's needle is
//   looked up first by its Two-Way search, O(n + m) for all attempts
//   together; where the text lacks it, the attempt fails at once and says
//   where the needle's next place puts the next start worth trying.
// And when an attempt stops a streak where an earlier one stopped it, the rest
// goes as it went then, so it takes that outcome at once. What the memos
// cannot share is an original with many repetitions that every attempt
// reaches at places no earlier attempt reached, as "a\?b" 1000 times then
// "c" on a text of "a" only: each attempt walks 2000 elements. There the
// simulation takes over after a handful of attempts.
//
// The compiled original: engine/compiled_original.cpp; the attempts:
// engine/attempts.cpp.
//
// The search: as long as the original begins with elements that take one
// byte each, an attempt at start index p can succeed only if the byte at
// p + k is in the set of the k-th of them. plan_search counts the bytes of
// sample windows spread over the text (kept for later plans on the same
// text), picks the offset whose set is rarest to search, and to confirm it the
// offset whose set fits least often together with it in those windows.
// next_candidate looks for the first start where both fit with memchr (a
// byte rarer than one in 4096) or with a vector scan: 64 starts a block
// with AVX-512 (two single bytes; two sets of one or two ranges; any two
// sets through byte tables), else 32 or 16. A start the scan lets through
// must also hold, in its first 8 bytes, the bits that every occurrence
// holds there. Start positions too close to the end for the offsets to
// exist are all tried, the end included.
//
//   original "colour", where "c" and "u" fit together least often: only
//   the starts with "c" at +0 and "u" at +4 whose first bytes read
//   "colour" are tried
//
// Two shapes get searches of their own. An original that begins with a
// repetition "\?x y" is searched for a byte of y outside x (and the byte
// after it), and one that begins "x\?x y" (or "wx\?x y") for the end of
// its streak, a byte of x followed by a byte of y outside x, where that stops
// less often; the attempt then starts where the streak before that byte
// starts. And when an attempt fails after the streak of a repetition that
// only one-byte elements precede, every later start that reaches the same
// streak end fails alike, so match_at says where the next attempt worth
// making lies.
#include "engine/matcher.h"

namespace engine {

void Matcher::plan(const uint8_t* text, int32_t len) {
  if (!original_.has_error) sample_.take(text, len);
  plan_ = plan_search(original_, sample_, vector_width_);
  attempts_.begin(original_, plan_);
  plan_simulation();
}

void Matcher::plan_simulation() {
  simulated_start_ = -1;
  simulates_ = false;
  int32_t repeats = 0;
  states_ = 0;
  for (int32_t e = 0; e < original_.nelements; ++e) {
    const CompiledOriginal::Element& el = original_.elements[e];
    if (el.op == CompiledOriginal::Op::kRepeat) ++repeats;
    states_ += el.length > 0 ? el.length : 1;
  }
  // Attempts at originals of few elements stay cheap without it.
  may_simulate_ = !original_.has_error &&
                  ((repeats >= kManyRepeats && !original_.few_elements()) || simulate_all_);
  switch_rate_ = kSwitch * Attempts::kVisit * (int64_t{states_} / 64 + 1);
}

void Matcher::start_simulation() {
  simulates_ = true;
  ++simulations_;
  simulation_.begin(states_, vector_width_);
  for (int32_t e = 0; e < original_.nelements; ++e) {
    const CompiledOriginal::Element& el = original_.elements[e];
    if (el.op == CompiledOriginal::Op::kRepeat) {
      simulation_.add_repeat(original_.classes[el.set]);
    } else if (el.length > 0) {  // a literal, or a stretch that begins with one
      for (int32_t k = 0; k < el.length; ++k) {
        simulation_.add_literal(original_.literals[el.literal + k]);
      }
    } else {
      simulation_.add_byte(original_.classes[el.set], el.eot);
    }
  }
  simulation_.finish();
}

// Kept out of next_candidate, whose every call would pay for its
// registers.
[[gnu::noinline]] int32_t Matcher::simulated_candidate(const uint8_t* text, int32_t len,
                                                       int32_t i) {
  if (!simulates_) start_simulation();
  simulate_from(text, len, i);
  if (simulated_end_ < 0) simulated_start_ = len;
  return simulated_start_;
}

void Matcher::simulate_from(const uint8_t* text, int32_t len, int32_t i) {
  simulated_end_ = simulation_.first_end(
      text, len, i, [&](int32_t p) { return first_candidate(plan_, text, len, p); });
  // The leftmost start that succeeds ends first; an empty occurrence at i
  // needs no walk back.
  if (simulated_end_ >= 0) {
    simulated_start_ =
        simulated_end_ == i ? i : simulation_.leftmost_start(text, len, i, simulated_end_);
  }
}

[[gnu::noinline]] bool Matcher::simulated_at(const uint8_t* text, int32_t len, int32_t i,
                                             int32_t& end) {
  // Not where next_candidate stopped: the first start from i on that
  // succeeds.
  if (i != simulated_start_) simulate_from(text, len, i);
  simulated_start_ = simulated_end_ < 0 ? len + 1 : simulated_start_;
  const bool found = simulated_start_ == i;
  // On failure, every start before the next one that succeeds fails too.
  end = found ? simulated_end_ : simulated_start_;
  simulated_start_ = -1;
  return found;
}

}  // namespace engine
