// SPDX-License-Identifier: MIT
// The start scanner's per-processor routines on x86-64: vector scans of
// 16-byte blocks with SSE2, which every such processor has, 32 with AVX2
// and 64 with AVX-512 where the processor has them, each compiled for its
// features and chosen when the search is planned. See engine/scan.h.
#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/scan.h"
#include "engine/vector_width.h"

namespace engine {
namespace {

bool have_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

bool have_avx512bw() {
  static const bool yes = __builtin_cpu_supports("avx512bw");
  return yes;
}

bool have_avx512vbmi() {
  static const bool yes =
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return yes;
}

}  // namespace

// The first index from pos on (pos <= len) that holds c, or len. The
// stop is often near: a look at the next 16 bytes comes before memchr.
int32_t find_byte(const uint8_t* text, int32_t pos, int32_t len, uint8_t c, int vector_width) {
  if (vector_width >= 16 && len - pos >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
    const unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(c)))));
    if (m != 0) return pos + std::countr_zero(m);
    pos += 16;
  }
  const void* stop =
      pos < len ? std::memchr(text + pos, c, static_cast<size_t>(len - pos)) : nullptr;
  return stop == nullptr ? len : static_cast<int32_t>(static_cast<const uint8_t*>(stop) - text);
}

int vector_width_in_use(int vector_width) {
  if (vector_width >= 64 && have_avx512bw()) return 64;
  if (vector_width >= 32 && have_avx2()) return 32;
  if (vector_width >= 16) return 16;
  return 0;
}

SearchPlan::Scan64 choose_scan64(const SearchPlan& plan) {
  using Scan64 = SearchPlan::Scan64;
  if (plan.vector_width < 64 || !have_avx512bw()) return Scan64::kNone;
  if (plan.single_bytes()) return Scan64::kBytes;
  if (plan.few_ranges) return Scan64::kRanges;
  return have_avx512vbmi() ? Scan64::kSets : Scan64::kNone;
}

namespace {

template <int32_t kStep, typename F>
__attribute__((always_inline)) inline bool blocks(const SearchPlan& plan, const uint8_t* text,
                                                  int32_t len, int32_t& p, int32_t limit,
                                                  int32_t paired, F fits) {
  const uint8_t* a = text + plan.searched_offset;
  const uint8_t* b = text + paired;
  for (; p + kStep <= limit; p += kStep) {
    if (pick(plan, text, len, fits(a + p, b + p), p, p)) return true;
  }
  return false;
}

// The 64-byte scans' walk through the text: one block where p lies, then blocks from where the
// searched offset's loads are aligned, four a round. It is inlined into each scan and so takes on
// its processor features.
template <typename F>
__attribute__((always_inline)) inline bool blocks64(const SearchPlan& plan, const uint8_t* text,
                                                    int32_t len, int32_t& p, int32_t limit,
                                                    F fits) {
  const uint8_t* a = text + plan.searched_offset;
  const uint8_t* b = text + plan.paired_offset();
  auto find = [&](uint64_t m, int32_t q) { return pick(plan, text, len, m, q, p); };
  if (p + 64 > limit) return false;
  if (find(fits(a + p, b + p), p)) return true;
  p += 64 - static_cast<int32_t>(reinterpret_cast<uintptr_t>(a + p) & 63);
  for (; p + 256 <= limit; p += 256) {
    const uint64_t m0 = fits(a + p, b + p);
    const uint64_t m1 = fits(a + p + 64, b + p + 64);
    const uint64_t m2 = fits(a + p + 128, b + p + 128);
    const uint64_t m3 = fits(a + p + 192, b + p + 192);
    if ((m0 | m1 | m2 | m3) == 0) continue;
    if (find(m0, p) || find(m1, p + 64) || find(m2, p + 128) || find(m3, p + 192)) return true;
  }
  return blocks<64>(plan, text, len, p, limit, plan.paired_offset(), fits);
}

// The bytes of a block of 16 (or 32) that lie in one of the ranges, as a
// mask: x - lo, unsigned, is at most span exactly for x in lo..lo+span.
struct Ranges16 {
  int n;
  __m128i lo[4];
  __m128i span[4];

  template <typename R>
  explicit Ranges16(const R& r) : n(r.n) {
    for (int q = 0; q < n; ++q) {
      lo[q] = _mm_set1_epi8(static_cast<char>(r.lo[q]));
      span[q] = _mm_set1_epi8(static_cast<char>(r.span[q]));
    }
  }
  unsigned mask(const uint8_t* p) const {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i in = _mm_setzero_si128();
    for (int q = 0; q < n; ++q) {
      const __m128i d = _mm_sub_epi8(x, lo[q]);
      in = _mm_or_si128(in, _mm_cmpeq_epi8(_mm_min_epu8(d, span[q]), d));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(in));
  }
};

// The same for 32 bytes, and for any set through its nibble tables: the
// table of the byte's low half (bytes of 128 and above look in the other
// table) gives a bit per high half, which is tested.
struct Set32 {
  bool ranges;
  int n;
  __m256i lo[4];
  __m256i span[4];
  __m256i low_half;   // bytes below 128
  __m256i high_half;  // bytes of 128 and above

  template <typename R, typename N>
  __attribute__((target("avx2"))) Set32(const R& r, const N& nibbles, bool use_ranges)
      : ranges(use_ranges), n(r.n) {
    for (int q = 0; ranges && q < n; ++q) {
      lo[q] = _mm256_set1_epi8(static_cast<char>(r.lo[q]));
      span[q] = _mm256_set1_epi8(static_cast<char>(r.span[q]));
    }
    low_half = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbles.lo.data())));
    high_half = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbles.hi.data())));
  }
  __attribute__((target("avx2"))) unsigned mask(const uint8_t* p) const {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if (ranges) {
      __m256i in = _mm256_setzero_si256();
      for (int q = 0; q < n; ++q) {
        const __m256i d = _mm256_sub_epi8(x, lo[q]);
        in = _mm256_or_si256(in, _mm256_cmpeq_epi8(_mm256_min_epu8(d, span[q]), d));
      }
      return static_cast<unsigned>(_mm256_movemask_epi8(in));
    }
    // A shuffle gives 0 where the index byte has its top bit set.
    const __m256i rows = _mm256_or_si256(
        _mm256_shuffle_epi8(low_half, x),
        _mm256_shuffle_epi8(high_half, _mm256_xor_si256(x, _mm256_set1_epi8(-128))));
    const __m256i bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                          2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), _mm256_set1_epi8(7));
    const __m256i hit = _mm256_and_si256(rows, _mm256_shuffle_epi8(bits, high));
    return ~static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(hit, _mm256_setzero_si256())));
  }
};

bool scan16(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t& p, int32_t limit) {
  const Ranges16 searched(plan.searched_ranges);
  const Ranges16 confirm(plan.confirm_ranges);
  // Both masks every time: a branch on the searched one alone, often set, would
  // be mispredicted again and again.
  const bool both = plan.confirm_in_ranges && confirm.n > 0;
  const Ranges16& paired = both ? confirm : searched;
  return blocks<16>(plan, text, len, p, limit, both ? plan.confirm_offset : plan.searched_offset,
                    [&](const uint8_t* at, const uint8_t* bt) {
                      return uint64_t{searched.mask(at) & paired.mask(bt)};
                    });
}

__attribute__((target("avx512bw"))) bool scan64(const SearchPlan& plan, const uint8_t* text,
                                                int32_t len, int32_t& p, int32_t limit) {
  // Two single bytes, 64 starts a block: a byte of z is 0 where
  // (x ^ searched) | (y ^ paired) is, that is where both bytes fit.
  const __m512i searched = _mm512_set1_epi8(static_cast<char>(plan.searched_ranges.lo[0]));
  const __m512i paired = _mm512_set1_epi8(static_cast<char>(plan.paired_byte()));
  auto fits = [&](const uint8_t* at, const uint8_t* bt) __attribute__((target("avx512bw"))) {
    const __m512i z = _mm512_ternarylogic_epi32(_mm512_xor_si512(_mm512_loadu_si512(at), searched),
                                                _mm512_loadu_si512(bt), paired, 0xF6);
    return static_cast<uint64_t>(_mm512_testn_epi8_mask(z, z));
  };
  return blocks64(plan, text, len, p, limit, fits);
}

__attribute__((target("avx512bw"))) bool scan64_ranges(const SearchPlan& plan, const uint8_t* text,
                                                       int32_t len, int32_t& p, int32_t limit) {
  // Two sets of one or two ranges each (plan.range_bytes), 64 starts a
  // block: x - lo, unsigned, is at most span exactly for x in lo..lo+span.
  __m512i r[8];
  for (int k = 0; k < 8; ++k) r[k] = _mm512_set1_epi8(static_cast<char>(plan.range_bytes[k]));
  auto fits = [&](const uint8_t* at, const uint8_t* bt) __attribute__((target("avx512bw"))) {
    const __m512i x = _mm512_loadu_si512(at);
    const __m512i y = _mm512_loadu_si512(bt);
    const __mmask64 in_a = _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, r[0]), r[1]) |
                           _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, r[2]), r[3]);
    return static_cast<uint64_t>(_mm512_mask_cmple_epu8_mask(in_a, _mm512_sub_epi8(y, r[4]), r[5]) |
                                 _mm512_mask_cmple_epu8_mask(in_a, _mm512_sub_epi8(y, r[6]), r[7]));
  };
  return blocks64(plan, text, len, p, limit, fits);
}

__attribute__((target("avx512bw,avx512vbmi"))) bool scan64_sets(const SearchPlan& plan,
                                                                const uint8_t* text, int32_t len,
                                                                int32_t& p, int32_t limit) {
  // Any two sets, 64 starts a block: each byte looks itself up in its
  // set's table (one byte a value, non-zero for a member), the low 7 bits
  // choosing the entry in each half and the top bit the half. Without a
  // confirming set the searched one stands in for it.
  const uint8_t* ta = reinterpret_cast<const uint8_t*>(plan.searched_table.data());
  const uint8_t* tb = reinterpret_cast<const uint8_t*>(
      plan.confirm_offset < 0 ? plan.searched_table.data() : plan.confirm_table.data());
  const __m512i a0 = _mm512_loadu_si512(ta);
  const __m512i a1 = _mm512_loadu_si512(ta + 64);
  const __m512i a2 = _mm512_loadu_si512(ta + 128);
  const __m512i a3 = _mm512_loadu_si512(ta + 192);
  const __m512i b0 = _mm512_loadu_si512(tb);
  const __m512i b1 = _mm512_loadu_si512(tb + 64);
  const __m512i b2 = _mm512_loadu_si512(tb + 128);
  const __m512i b3 = _mm512_loadu_si512(tb + 192);
  auto fits = [&](const uint8_t* at, const uint8_t* bt)
      __attribute__((target("avx512bw,avx512vbmi"))) {
    const __m512i x = _mm512_loadu_si512(at);
    const __m512i y = _mm512_loadu_si512(bt);
    const __m512i u =
        _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), _mm512_permutex2var_epi8(a0, x, a1),
                               _mm512_permutex2var_epi8(a2, x, a3));
    const __m512i v =
        _mm512_mask_blend_epi8(_mm512_movepi8_mask(y), _mm512_permutex2var_epi8(b0, y, b1),
                               _mm512_permutex2var_epi8(b2, y, b3));
    return static_cast<uint64_t>(_mm512_mask_test_epi8_mask(_mm512_test_epi8_mask(u, u), v, v));
  };
  return blocks64(plan, text, len, p, limit, fits);
}

__attribute__((target("avx2"))) bool scan32_ranges(const SearchPlan& plan, const uint8_t* text,
                                                   int32_t len, int32_t& p, int32_t limit) {
  // Two sets of one or two ranges each (plan.range_bytes), 32 starts a block
  // and 128 a round tested at once: x - lo, unsigned, is at most span
  // where min(x - lo, span) is x - lo.
  __m256i r[8];
  for (int k = 0; k < 8; ++k) r[k] = _mm256_set1_epi8(static_cast<char>(plan.range_bytes[k]));
  const uint8_t* a = text + plan.searched_offset;
  const uint8_t* b = text + plan.paired_offset();
  auto in = [&](const __m256i x, const __m256i lo, const __m256i span)
      __attribute__((target("avx2"))) {
    const __m256i d = _mm256_sub_epi8(x, lo);
    return _mm256_cmpeq_epi8(_mm256_min_epu8(d, span), d);
  };
  auto fits = [&](const uint8_t* at, const uint8_t* bt) __attribute__((target("avx2"))) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bt));
    return _mm256_and_si256(_mm256_or_si256(in(x, r[0], r[1]), in(x, r[2], r[3])),
                            _mm256_or_si256(in(y, r[4], r[5]), in(y, r[6], r[7])));
  };
  auto find = [&](const __m256i z, int32_t q) __attribute__((target("avx2"))) {
    return pick(plan, text, len, static_cast<uint32_t>(_mm256_movemask_epi8(z)), q, p);
  };
  for (; p + 128 <= limit; p += 128) {
    const __m256i z0 = fits(a + p, b + p);
    const __m256i z1 = fits(a + p + 32, b + p + 32);
    const __m256i z2 = fits(a + p + 64, b + p + 64);
    const __m256i z3 = fits(a + p + 96, b + p + 96);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(z0, z1), _mm256_or_si256(z2, z3));
    if (_mm256_testz_si256(any, any)) continue;
    if (find(z0, p) || find(z1, p + 32) || find(z2, p + 64) || find(z3, p + 96)) return true;
  }
  return blocks<32>(
      plan, text, len, p, limit, plan.paired_offset(),
      [&](const uint8_t* at, const uint8_t* bt) __attribute__((target("avx2"))) {
        return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(fits(at, bt)))};
      });
}

__attribute__((target("avx2"))) bool scan32(const SearchPlan& plan, const uint8_t* text,
                                            int32_t len, int32_t& p, int32_t limit) {
  if (plan.single_bytes()) {
    // Two single bytes, as for most literal originals: two compares a
    // block, 128 bytes a round tested at once; the masks are made only for
    // a round that holds a start.
    const __m256i searched = _mm256_set1_epi8(static_cast<char>(plan.searched_ranges.lo[0]));
    const __m256i paired = _mm256_set1_epi8(static_cast<char>(plan.paired_byte()));
    const uint8_t* a = text + plan.searched_offset;
    const uint8_t* b = text + plan.paired_offset();
    for (; p + 128 <= limit; p += 128) {
      __m256i any = _mm256_setzero_si256();
      for (int32_t k = 0; k < 128; k += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + p + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + p + k));
        any = _mm256_or_si256(
            any, _mm256_and_si256(_mm256_cmpeq_epi8(x, searched), _mm256_cmpeq_epi8(y, paired)));
      }
      if (_mm256_testz_si256(any, any)) continue;
      for (int32_t k = 0; k < 128; k += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + p + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + p + k));
        const uint32_t m = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(x, searched), _mm256_cmpeq_epi8(y, paired))));
        // The start comes back through a local: were p itself handed on,
        // it would live in memory for the whole loop.
        int32_t start;
        if (pick(plan, text, len, m, p + k, start)) {
          p = start;
          return true;
        }
      }
    }
  }
  const Set32 searched(plan.searched_ranges, plan.searched_nibbles, plan.searched_in_ranges);
  const bool both = plan.confirm_offset >= 0;
  const Set32 confirm(plan.confirm_ranges, plan.confirm_nibbles, plan.confirm_in_ranges);
  // Both masks every time: a branch on the searched one alone, often set, would
  // be mispredicted again and again.
  const Set32& paired = both ? confirm : searched;
  return blocks<32>(
      plan, text, len, p, limit, both ? plan.confirm_offset : plan.searched_offset,
      [&](const uint8_t* at, const uint8_t* bt) __attribute__((target("avx2"))) {
        return uint64_t{searched.mask(at) & paired.mask(bt)};
      });
}

}  // namespace

int32_t scan_vectors(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t i,
                     int32_t limit) {
  int32_t p = i;
  if (plan.search == SearchPlan::Search::kVector) {
    switch (plan.scan64) {
      case SearchPlan::Scan64::kBytes:
        if (scan64(plan, text, len, p, limit)) return p;
        break;
      case SearchPlan::Scan64::kRanges:
        if (scan64_ranges(plan, text, len, p, limit)) return p;
        break;
      case SearchPlan::Scan64::kSets:
        if (scan64_sets(plan, text, len, p, limit)) return p;
        break;
      case SearchPlan::Scan64::kNone:
        break;
    }
    if (plan.vector_width >= 32 && have_avx2()) {
      if (plan.few_ranges && scan32_ranges(plan, text, len, p, limit)) return p;
      if (scan32(plan, text, len, p, limit)) return p;
    }
    if (plan.vector_width >= 16 && plan.searched_in_ranges && scan16(plan, text, len, p, limit))
      return p;
  }
  return scan_tables(plan, text, len, p, limit);
}

}  // namespace engine
