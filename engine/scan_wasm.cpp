// SPDX-License-Identifier: MIT
// The start scanner's per-processor routines in WebAssembly (the
// playground's build): vector scans of 16-byte blocks with the 128-bit
// SIMD that browsers and node run, four blocks a round. A set is tested
// by its ranges where it has one or two, else through its nibble tables,
// so that every plan of Search::kVector is scanned by vectors. See
// engine/scan.h.
#include <wasm_simd128.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/scan.h"
#include "engine/vector_width.h"

namespace engine {

// The first index from pos on (pos <= len) that holds c, or len. The
// stop is often near: a look at the next 16 bytes comes before memchr.
int32_t find_byte(const uint8_t* text, int32_t pos, int32_t len, uint8_t c, int vector_width) {
  if (vector_width >= 16 && len - pos >= 16) {
    const uint32_t m = wasm_i8x16_bitmask(
        wasm_i8x16_eq(wasm_v128_load(text + pos), wasm_i8x16_splat(static_cast<int8_t>(c))));
    if (m != 0) return pos + std::countr_zero(m);
    pos += 16;
  }
  const void* stop =
      pos < len ? std::memchr(text + pos, c, static_cast<size_t>(len - pos)) : nullptr;
  return stop == nullptr ? len : static_cast<int32_t>(static_cast<const uint8_t*>(stop) - text);
}

int vector_width_in_use(int vector_width) { return vector_width >= 16 ? 16 : 0; }

SearchPlan::Scan64 choose_scan64(const SearchPlan&) { return SearchPlan::Scan64::kNone; }

namespace {

// One byte set over a block of 16: a lane of all ones for each member. A
// set of one or two ranges is tested as x - lo <= span, unsigned; any
// other through its nibble tables: the table of the byte's half (below
// 128 or not), looked up by its low four bits, gives a bit per high half.
// A lookup by an index of 16 or more gives 0, which picks the half.
class Set16 {
 public:
  Set16(const SearchPlan::Ranges& r, const SearchPlan::Nibbles& nibbles, bool in_ranges)
      : ranges_(in_ranges && r.n <= 2 ? r.n : 0) {
    for (int q = 0; q < ranges_; ++q) {
      lo_[q] = wasm_u8x16_splat(r.lo[q]);
      span_[q] = wasm_u8x16_splat(r.span[q]);
    }
    low_half_ = wasm_v128_load(nibbles.lo.data());
    high_half_ = wasm_v128_load(nibbles.hi.data());
  }

  v128_t members(v128_t x) const {
    if (ranges_ > 0) {
      v128_t in = wasm_u8x16_le(wasm_i8x16_sub(x, lo_[0]), span_[0]);
      if (ranges_ > 1) in = wasm_v128_or(in, wasm_u8x16_le(wasm_i8x16_sub(x, lo_[1]), span_[1]));
      return in;
    }
    const v128_t index = wasm_v128_and(x, wasm_u8x16_splat(0x8F));
    const v128_t rows =
        wasm_v128_or(wasm_i8x16_swizzle(low_half_, index),
                     wasm_i8x16_swizzle(high_half_, wasm_v128_xor(index, wasm_u8x16_splat(0x80))));
    const v128_t bits = wasm_u8x16_make(1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0);
    const v128_t high = wasm_v128_and(wasm_u8x16_shr(x, 4), wasm_u8x16_splat(7));
    return wasm_i8x16_ne(wasm_v128_and(rows, wasm_i8x16_swizzle(bits, high)), wasm_i8x16_splat(0));
  }

 private:
  int ranges_;
  v128_t lo_[2];
  v128_t span_[2];
  v128_t low_half_;
  v128_t high_half_;
};

// The scans' walk through [p, limit): fits(at, bt) gives a lane of all
// ones for each start of the block whose searched byte is at at and
// paired byte at bt that may pass. Four blocks a round are tested at
// once; the bits are made only for a round that holds a start.
template <typename F>
__attribute__((always_inline)) inline bool blocks(const SearchPlan& plan, const uint8_t* text,
                                                  int32_t len, int32_t& p, int32_t limit, F fits) {
  const uint8_t* a = text + plan.searched_offset;
  const uint8_t* b = text + plan.paired_offset();
  // The start comes back through a local: were p itself handed on, it
  // would live in memory for the whole loop.
  int32_t start;
  for (; p + 64 <= limit; p += 64) {
    const v128_t z0 = fits(a + p, b + p);
    const v128_t z1 = fits(a + p + 16, b + p + 16);
    const v128_t z2 = fits(a + p + 32, b + p + 32);
    const v128_t z3 = fits(a + p + 48, b + p + 48);
    if (!wasm_v128_any_true(wasm_v128_or(wasm_v128_or(z0, z1), wasm_v128_or(z2, z3)))) continue;
    const uint64_t m = uint64_t{wasm_i8x16_bitmask(z0)} | uint64_t{wasm_i8x16_bitmask(z1)} << 16 |
                       uint64_t{wasm_i8x16_bitmask(z2)} << 32 |
                       uint64_t{wasm_i8x16_bitmask(z3)} << 48;
    if (pick(plan, text, len, m, p, start)) {
      p = start;
      return true;
    }
  }
  for (; p + 16 <= limit; p += 16) {
    if (pick(plan, text, len, wasm_i8x16_bitmask(fits(a + p, b + p)), p, start)) {
      p = start;
      return true;
    }
  }
  return false;
}

bool scan_bytes(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t& p,
                int32_t limit) {
  const v128_t searched = wasm_u8x16_splat(plan.searched_ranges.lo[0]);
  if (plan.confirm_offset < 0) {
    return blocks(plan, text, len, p, limit, [&](const uint8_t* at, const uint8_t*) {
      return wasm_i8x16_eq(wasm_v128_load(at), searched);
    });
  }
  const v128_t paired = wasm_u8x16_splat(plan.paired_byte());
  return blocks(plan, text, len, p, limit, [&](const uint8_t* at, const uint8_t* bt) {
    return wasm_v128_and(wasm_i8x16_eq(wasm_v128_load(at), searched),
                         wasm_i8x16_eq(wasm_v128_load(bt), paired));
  });
}

bool scan_sets(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t& p,
               int32_t limit) {
  const Set16 searched(plan.searched_ranges, plan.searched_nibbles, plan.searched_in_ranges);
  if (plan.confirm_offset < 0) {
    return blocks(plan, text, len, p, limit, [&](const uint8_t* at, const uint8_t*) {
      return searched.members(wasm_v128_load(at));
    });
  }
  const Set16 confirm(plan.confirm_ranges, plan.confirm_nibbles, plan.confirm_in_ranges);
  return blocks(plan, text, len, p, limit, [&](const uint8_t* at, const uint8_t* bt) {
    return wasm_v128_and(searched.members(wasm_v128_load(at)), confirm.members(wasm_v128_load(bt)));
  });
}

}  // namespace

int32_t scan_vectors(const SearchPlan& plan, const uint8_t* text, int32_t len, int32_t i,
                     int32_t limit) {
  int32_t p = i;
  if (plan.search == SearchPlan::Search::kVector && plan.vector_width >= 16) {
    if (plan.single_bytes() ? scan_bytes(plan, text, len, p, limit)
                            : scan_sets(plan, text, len, p, limit))
      return p;
  }
  return scan_tables(plan, text, len, p, limit);
}

}  // namespace engine
