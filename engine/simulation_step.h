// SPDX-License-Identifier: MIT
// One step of the simulation over a set of states, a word of 64 states at
// a time (step_word, here) or a vector of words at a time: two words
// (simulation_pairs.cpp: SSE2 on x86-64, NEON on aarch64, 128-bit SIMD in
// WebAssembly) or four (AVX2, simulation_x86.cpp). The processor's source
// (simulation_x86.cpp, simulation_portable.cpp) says which vector step it
// takes.
#pragma once

#include <cstdint>

namespace engine {

// The words one step reads and writes, for one row of the tables.
struct StepWords {
  uint64_t* live;           // the live threads' states, stepped in place
  const uint64_t* taken;    // the states that take the row's byte
  const uint64_t* passed;   // the states that the byte passes
  const uint64_t* repeats;  // the repetitions
};

// What a step carries from one word to the next: the carry of the passes,
// and the move out of the word's top bit.
struct Carried {
  uint64_t carry = 0;
  uint64_t in = 0;
};

// Steps word w; returns its live states once passed.
inline uint64_t step_word(const StepWords& s, int32_t w, Carried& c) {
  const uint64_t x = s.live[w];
  const uint64_t p = s.passed[w];
  const uint64_t sum = (x & p) + p;
  const uint64_t sum2 = sum + c.carry;
  c.carry = static_cast<uint64_t>(sum < p) | static_cast<uint64_t>(sum2 < sum);
  const uint64_t at = (x | sum2) & ~p;
  const uint64_t moved = at & s.taken[w];
  // No thread is left at a repetition that lacks the byte: one at a
  // repetition holds it and stays.
  s.live[w] = (moved << 1) | c.in | (at & s.repeats[w]);
  c.in = moved >> 63;
  return at;
}

// Whether a carry may run through a whole word among the n words from w,
// so that a vector step must test for one and, where it does, leave those
// words to step_word. A carry runs through a word when its sum is all ones
// (the only way a sum's top bit goes from set to clear as a carry comes
// in), which needs a word that is all passed states and holds no thread:
// there is none below whole, the first word that is all passed states.
inline bool carry_may_run_through(int32_t w, int32_t n, int32_t whole) { return w + n > whole; }

// The words of states one vector step takes on this processor, within the
// vector width given (engine/vector_width.h): 4, 2, or 1 for none.
int vector_step_words(int width);

// Steps words [0, end) n words at a time (n from vector_step_words, above
// 1); returns the first word it left. whole is as for carry_may_run_through.
int32_t step_vectors(int n, const StepWords& s, int32_t end, int32_t whole, Carried& c);

// The two-word step, on every processor.
int32_t step_pairs(const StepWords& s, int32_t end, int32_t whole, Carried& c);

}  // namespace engine
