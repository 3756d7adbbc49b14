// SPDX-License-Identifier: MIT
// The simulation's vector step on x86-64: four words at a time with AVX2
// where the processor has it, else two with SSE2 (the generic two-word
// step of engine/simulation_pairs.cpp, which every x86-64 runs).
#include <immintrin.h>

#include "engine/simulation_step.h"

namespace engine {
namespace {

bool have_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// Lanes [a3, b0, b1, b2]: each lane of b with the one below it, the lowest
// taking the top lane of a.
[[gnu::target("avx2")]] inline __m256i from_below(__m256i a, __m256i b) {
  return _mm256_alignr_epi8(b, _mm256_permute2x128_si256(a, b, 0x21), 8);
}

// The same sweep as step_word's, four words a vector: the carry out of
// each word's sum and the top bit of its moves go to the word above
// through from_below.
[[gnu::target("avx2")]] int32_t step_quads(const StepWords& s, int32_t end, int32_t whole,
                                           Carried& c) {
  // Out of s: the stores through d below might otherwise be read as
  // changing them.
  uint64_t* d = s.live;
  const uint64_t* passed = s.passed;
  const uint64_t* taken = s.taken;
  const uint64_t* repeats = s.repeats;
  __m256i carries = _mm256_set_epi64x(static_cast<int64_t>(c.carry), 0, 0, 0);
  __m256i ins = _mm256_set_epi64x(static_cast<int64_t>(c.in), 0, 0, 0);
  const __m256i top_bits = _mm256_set1_epi64x(INT64_MIN);
  int32_t w = 0;
  for (; w + 4 <= end; w += 4) {
    const auto vec = [&](const uint64_t* a) { return reinterpret_cast<const __m256i*>(a + w); };
    const __m256i x = _mm256_loadu_si256(vec(d));
    const __m256i p = _mm256_loadu_si256(vec(passed));
    const __m256i m = _mm256_and_si256(x, p);
    const __m256i sum = _mm256_add_epi64(m, p);
    // The sum of a word carries out when its top bit came from a carry: m
    // is within p, so where p's top bit is set and the sum's is clear, or
    // both m's and p's are set.
    const __m256i out = _mm256_srli_epi64(_mm256_or_si256(m, _mm256_andnot_si256(sum, p)), 63);
    const __m256i carry_in = from_below(carries, out);
    const __m256i sum2 = _mm256_add_epi64(sum, carry_in);
    // A carry ran through a sum whose top bit went from set to clear.
    if (carry_may_run_through(w, 4, whole) &&
        !_mm256_testz_si256(_mm256_andnot_si256(sum2, sum), top_bits)) {
      c.carry = static_cast<uint64_t>(_mm256_extract_epi64(carries, 3));
      c.in = static_cast<uint64_t>(_mm256_extract_epi64(ins, 3));
      for (int32_t k = w; k < w + 4; ++k) step_word(s, k, c);
      carries = _mm256_set_epi64x(static_cast<int64_t>(c.carry), 0, 0, 0);
      ins = _mm256_set_epi64x(static_cast<int64_t>(c.in), 0, 0, 0);
      continue;
    }
    const __m256i at = _mm256_andnot_si256(p, _mm256_or_si256(x, sum2));
    const __m256i moved = _mm256_and_si256(at, _mm256_loadu_si256(vec(taken)));
    const __m256i tops = _mm256_srli_epi64(moved, 63);
    const __m256i y =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi64(moved, 1), from_below(ins, tops)),
                        _mm256_and_si256(at, _mm256_loadu_si256(vec(repeats))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + w), y);
    carries = out;
    ins = tops;
  }
  c.carry = static_cast<uint64_t>(_mm256_extract_epi64(carries, 3));
  c.in = static_cast<uint64_t>(_mm256_extract_epi64(ins, 3));
  return w;
}

}  // namespace

int vector_step_words(int width) {
  if (width >= 32 && have_avx2()) return 4;
  return width >= 16 ? 2 : 1;
}

int32_t step_vectors(int n, const StepWords& s, int32_t end, int32_t whole, Carried& c) {
  return n == 4 ? step_quads(s, end, whole, c) : step_pairs(s, end, whole, c);
}

}  // namespace engine
