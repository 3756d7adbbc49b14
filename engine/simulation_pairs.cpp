// SPDX-License-Identifier: MIT
// The simulation's two-word step, written with the compiler's generic
// vectors of two words, which most processors hold in one register (SSE2
// on every x86-64, NEON on aarch64). See engine/simulation_step.h.
#include <cstring>

#include "engine/simulation_step.h"

namespace engine {
namespace {

// Two words of states. Vectors cross no call by value, which some
// processors pass differently by the registers they have: the helpers
// take and give them by reference, and are inlined.
using Pair = uint64_t __attribute__((vector_size(16)));

void load(Pair& v, const uint64_t* a) { std::memcpy(&v, a, sizeof v); }

void store(uint64_t* a, const Pair& v) { std::memcpy(a, &v, sizeof v); }

// Lanes [a1, b0] into v: each lane of b with the one below it, the lower
// taking the top lane of a.
void from_below(Pair& v, const Pair& a, const Pair& b) { v = __builtin_shufflevector(a, b, 1, 2); }

}  // namespace

// The same sweep as step_word's, four words a round as two pairs, low and
// high: the carry out of each word's sum and the top bit of its moves go
// to the word above through from_below.
int32_t step_pairs(const StepWords& s, int32_t end, int32_t whole, Carried& c) {
  // Out of s: the stores through d below might otherwise be read as
  // changing them.
  uint64_t* d = s.live;
  const uint64_t* passed = s.passed;
  const uint64_t* taken = s.taken;
  const uint64_t* repeats = s.repeats;
  // What the two words below pass on, the higher one's in the top lane.
  Pair carries = {0, c.carry};
  Pair ins = {0, c.in};
  int32_t w = 0;
  for (; w + 4 <= end; w += 4) {
    Pair x0, x1, p0, p1, in0, in1;
    load(x0, d + w);
    load(x1, d + w + 2);
    load(p0, passed + w);
    load(p1, passed + w + 2);
    const Pair m0 = x0 & p0;
    const Pair m1 = x1 & p1;
    const Pair s0 = m0 + p0;
    const Pair s1 = m1 + p1;
    // The sum of a word carries out when its top bit came from a carry: m
    // is within p, so where p's top bit is set and the sum's is clear, or
    // both m's and p's are set.
    const Pair out0 = (m0 | (p0 & ~s0)) >> 63;
    const Pair out1 = (m1 | (p1 & ~s1)) >> 63;
    from_below(in0, carries, out0);
    from_below(in1, out0, out1);
    const Pair s20 = s0 + in0;
    const Pair s21 = s1 + in1;
    // A carry ran through a sum whose top bit went from set to clear.
    const auto ran_through = [&] {
      const Pair top = ((s0 & ~s20) | (s1 & ~s21)) >> 63;
      return (top[0] | top[1]) != 0;
    };
    if (carry_may_run_through(w, 4, whole) && ran_through()) {
      c.carry = carries[1];
      c.in = ins[1];
      for (int32_t k = w; k < w + 4; ++k) step_word(s, k, c);
      carries = Pair{0, c.carry};
      ins = Pair{0, c.in};
      continue;
    }
    Pair t0, t1, r0, r1;
    load(t0, taken + w);
    load(t1, taken + w + 2);
    load(r0, repeats + w);
    load(r1, repeats + w + 2);
    const Pair at0 = (x0 | s20) & ~p0;
    const Pair at1 = (x1 | s21) & ~p1;
    const Pair moved0 = at0 & t0;
    const Pair moved1 = at1 & t1;
    const Pair tops0 = moved0 >> 63;
    const Pair tops1 = moved1 >> 63;
    from_below(in0, ins, tops0);
    from_below(in1, tops0, tops1);
    store(d + w, (moved0 << 1) | in0 | (at0 & r0));
    store(d + w + 2, (moved1 << 1) | in1 | (at1 & r1));
    carries = out1;
    ins = tops1;
  }
  c.carry = carries[1];
  c.in = ins[1];
  return w;
}

}  // namespace engine
