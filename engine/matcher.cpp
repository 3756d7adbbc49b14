// Worst case. A pair's search over a text of n bytes costs
//
//   O(n * (E + R + W / 64))
//
// where E counts the elements outside long stretches (a stretch is a run
// of one-byte elements between repetitions; a long one takes at least 64
// bytes), R the repetitions and W the bytes of the long stretches. Since a
// short stretch holds at most 63 elements, E + R <= 65 * (R + 1): an
// original without repetitions is linear in the text at any length, and
// one with R repetitions costs at most some 65 * (R + 1) steps a byte. It
// holds because repetition never gives a byte back: each attempt is one
// walk, and where each element starts only grows with the attempt's start.
// - At most n + 1 attempts are made, and an attempt spends O(1) on each
//   element it reaches outside long stretches.
// - A repetition's run is walked once: an attempt that reaches it inside the run an earlier
//   attempt walked takes that run's end; any other walk starts past it.
//   So each repetition walks each byte at most once.
// - A long stretch is tested byte by byte until that has cost 4 * (n + its
//   width) tests; from then on it is followed through the text once for all
//   starts at a time, a word of 64 of its bytes per text byte (Shift-And).
// And when an attempt stops a run where an earlier one stopped it, the rest
// goes as it went then, so it takes that outcome at once.
//
// The compiled original. compile walks the positions once, exactly as an
// attempt would walk them, but collects each element's byte set instead of
// testing a text byte:
//
//   original "\-ab\=c\?\5"
//   -> class {a,A}, class {b,B}, literal "c", repeat {0..9}
//
// Negation is folded into the set (and into the end-of-text flag), a
// single byte that the end of the text does not satisfy becomes a literal,
// and neighbouring literals join into one run.
//
// The search: as long as the original begins with elements that take one
// byte each, an attempt at start index p can succeed only if the byte at
// p + k is in the set of the k-th of them. plan_search counts the bytes of
// stretches spread over the text (kept for later plans on the same text),
// picks the offset whose set is rarest, and to confirm it the offset whose
// set fits least often together with it in those stretches.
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
// its run, a byte of x followed by a byte of y outside x, where that stops
// less often; the attempt then starts where the run before that byte
// starts. And when an attempt fails after the run of a repetition that
// only one-byte elements precede, every later start that reaches the same
// run end fails alike, so match_at says where the next attempt worth
// making lies.
#include "engine/matcher.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/output.h"
#include "engine/fatal.h"
#include "engine/language.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The vector scan also comes in 32-byte blocks, used where the processor
// has AVX2.
#define SUITE_AVX2_SCAN 1
#endif
#endif

namespace engine {
namespace {

// The widest vector scan to use; tests lower it to reach every scan on a
// processor that has the widest.
int vector_width = 64;

#if defined(SUITE_AVX2_SCAN)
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
#endif

// The first index from pos on (pos <= len) that holds c, or len. The
// stop is often near: a look at the next 16 bytes comes before memchr.
int32_t find_byte(const uint8_t* text, int32_t pos, int32_t len, uint8_t c) {
#if defined(__SSE2__)
  if (vector_width >= 16 && len - pos >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
    const unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(c)))));
    if (m != 0) return pos + std::countr_zero(m);
    pos += 16;
  }
#endif
  const void* stop =
      pos < len ? std::memchr(text + pos, c, static_cast<size_t>(len - pos)) : nullptr;
  return stop == nullptr ? len : static_cast<int32_t>(static_cast<const uint8_t*>(stop) - text);
}

// Whether the n bytes at a and b agree; short runs without a call.
bool same_bytes(const uint8_t* a, const uint8_t* b, int32_t n) {
  if (n > 8) return std::memcmp(a, b, static_cast<size_t>(n)) == 0;
  for (int32_t k = 0; k < n; ++k) {
    if (a[k] != b[k]) return false;
  }
  return true;
}

}  // namespace

void Matcher::emit(ByteClass& set, bool eot, bool negate, bool repeat) {
  if (negate) {
    set.invert();
    eot = !eot;
  }
  if (repeat) {
    // Possessive: it never looks at the end-of-text flag. A set of all
    // bytes but one runs to the next of that byte, found with memchr.
    const bool one_stop = set.count() == 255;
    uint8_t stop = 0;
    if (one_stop) {
      ByteClass rest = set;
      rest.invert();
      stop = static_cast<uint8_t>(rest.first());
    }
    elements_[nelements_++] = {Op::kRepeat, false, stop, one_stop ? uint8_t{1} : uint8_t{0},
                               nclasses_,   0,     -1};
    classes_[nclasses_++] = set;
  } else if (!eot && set.count() == 1) {
    const uint8_t b = static_cast<uint8_t>(set.first());
    if (nelements_ > 0 && elements_[nelements_ - 1].op == Op::kLiteral) {
      ++elements_[nelements_ - 1].length;
    } else {
      elements_[nelements_++] = {Op::kLiteral, false, 0, 0, nliterals_, 1, -1};
    }
    literals_[nliterals_++] = b;
  } else {
    elements_[nelements_++] = {Op::kClass, eot, 0, 0, nclasses_, 0, -1};
    classes_[nclasses_++] = set;
  }
  set.clear();
}

void Matcher::compile(const CompiledPair& pair, const uint8_t* text, int32_t len) {
  nelements_ = nliterals_ = nclasses_ = 0;
  has_error_ = false;
  ByteClass set{};
  bool eot = false;
  bool ignore_case = false;
  bool negate = false;
  bool repeat = false;
  bool in_group = false;
  for (int32_t k = 0; k < pair.orgmax; ++k) {
    const uint8_t c = pair.orgstr[k];
    bool group_end = false;
    if (c != 0) {
      set.add(c);
      if (ignore_case && is_small(c)) set.add(c - 32);
      if (ignore_case && is_capital(c)) set.add(c + 32);
    } else {
      const uint8_t code = pair.orgmod[k];
      switch (code) {
        case 0:
          set.add(0);
          break;
        case '=':
          ignore_case = false;
          continue;
        case '-':
          ignore_case = true;
          continue;
        case '~':
          negate = true;
          continue;
        case '?':
          repeat = true;
          continue;
        case '&':
          in_group = true;
          continue;
        case '*':
          in_group = false;
          group_end = true;
          break;
        case ']':
          eot = true;
          break;
        default:
          if (add_class(code, ignore_case, set)) break;
          // An attempt that gets this far ends the program; nothing after
          // it is ever matched.
          elements_[nelements_++] = {Op::kError, false, c, code, 0, 0, -1};
          has_error_ = true;
          plan_search(text, len);
          find_stretches();
          return;
      }
    }
    // A member inside a group only adds to the group's set.
    if (in_group && !group_end) continue;
    emit(set, eot, negate, repeat);
    eot = negate = repeat = false;
  }
  // The plan reads the elements as compiled; long stretches are marked
  // after it.
  plan_search(text, len);
  find_stretches();
}

void Matcher::set_vector_width_for_testing(int bytes) { vector_width = bytes; }

int Matcher::vector_width_in_use() {
#if defined(SUITE_AVX2_SCAN)
  if (vector_width >= 64 && have_avx512bw()) return 64;
  if (vector_width >= 32 && have_avx2()) return 32;
#endif
#if defined(__SSE2__)
  if (vector_width >= 16) return 16;
#endif
  return 0;
}

void Matcher::choose_wide() {
  wide_ = Wide::kNone;
#if defined(SUITE_AVX2_SCAN)
  if (vector_width >= 64 && have_avx512bw()) {
    if (single_bytes()) {
      wide_ = Wide::kBytes;
    } else if (few_ranges_) {
      wide_ = Wide::kRanges;
    } else if (have_avx512vbmi()) {
      wide_ = Wide::kSets;
    }
  }
#endif
}

void Matcher::find_stretches() {
  nstretches_ = 0;
  stretch_words_ = 0;
  // Past a few elements, an attempt that reaches a repetition's run end
  // that an earlier one reached takes that one's outcome.
  remembers_ = nelements_ > 8;
  for (int32_t e = 0; e < nelements_;) {
    const Op op = elements_[e].op;
    if (op == Op::kRepeat) memo_[e] = {-1, -1, -1, -1};
    if (op != Op::kLiteral && op != Op::kClass) {
      ++e;
      continue;
    }
    int32_t last = e;
    int32_t width = 0;
    int32_t need = 0;
    for (; last < nelements_; ++last) {
      const Element& el = elements_[last];
      if (el.op == Op::kLiteral) {
        width += el.length;
        need = width;
      } else if (el.op == Op::kClass) {
        ++width;
        if (!el.eot) need = width;
      } else {
        break;
      }
    }
    if (width >= kLongStretch) {
      const int32_t words = (width + 63) / 64;
      elements_[e].seg = nstretches_;
      Stretch& st = stretches_[nstretches_++];
      st = {e, last, width, need, words, stretch_words_ * 257, 0, false, 0, 0, 0, 0, ByteClass{}};
      stretch_words_ += words;
      // Its byte that the fewest text bytes fit, the last of those: an
      // attempt looks at that one first.
      int fewest = 257;
      for (int32_t k = 0, f = e; f < last; ++f) {
        const Element& el = elements_[f];
        const int n = el.op == Op::kLiteral ? 1 : classes_[el.first].count();
        if (n <= fewest) {
          fewest = n;
          st.rare = k + (el.op == Op::kLiteral ? el.length - 1 : 0);
          st.rare_set.clear();
          if (el.op == Op::kLiteral) {
            st.rare_set.add(literals_[el.first + el.length - 1]);
          } else {
            st.rare_set = classes_[el.first];
          }
        }
        k += el.op == Op::kLiteral ? el.length : 1;
      }
      elements_[e].op = Op::kStretch;
    }
    e = last;
  }
}

// Where the one-byte element el (a literal, or a class, which the end of
// the text may satisfy without a byte) ends when it matches at pos, else -1.
inline int32_t Matcher::take(const Element& el, const uint8_t* text, int32_t len,
                             int32_t pos) const {
  if (el.length > 0) {  // a literal
    if (len - pos < el.length || !same_bytes(text + pos, &literals_[el.first], el.length)) {
      return -1;
    }
    return pos + el.length;
  }
  if (pos < len) return classes_[el.first].has(text[pos]) ? pos + 1 : -1;
  return el.eot ? pos : -1;
}

bool Matcher::stretch_walk(Stretch& st, const uint8_t* text, int32_t len, int32_t& pos) const {
  int32_t p = pos;
  for (int32_t e = st.first; e < st.last; ++e) {
    const int32_t next = take(elements_[e], text, len, p);
    if (next < 0) {
      // A literal may have been compared whole.
      st.spent += p - pos + 1 + elements_[e].length;
      return false;
    }
    p = next;
  }
  st.spent += p - pos + 1;
  pos = p;
  return true;
}

void Matcher::stretch_start(Stretch& st, int32_t from) const {
  uint64_t* table = &stretch_bits_[static_cast<size_t>(st.table)];
  // A state that has streamed is 0 from its top word on.
  int32_t dirty = st.words;
  if (st.streaming) {
    dirty = std::min(st.top, st.words);
  } else {
    std::fill(table, table + 256 * st.words, uint64_t{0});
    int32_t k = 0;
    for (int32_t e = st.first; e < st.last; ++e) {
      const Element& el = elements_[e];
      if (el.length > 0) {  // a literal
        for (int32_t n = 0; n < el.length; ++n, ++k) {
          table[literals_[el.first + n] * st.words + k / 64] |= uint64_t{1} << (k % 64);
        }
      } else {
        const uint64_t bit = uint64_t{1} << (k % 64);
        const int32_t word = k / 64;
        classes_[el.first].for_each([&](int c) { table[c * st.words + word] |= bit; });
        ++k;
      }
    }
    st.streaming = true;
  }
  uint64_t* state = table + 256 * st.words;
  std::fill(state, state + dirty, uint64_t{0});
  st.from = st.at = from;
  st.top = 0;
}

// Kept out of match_at, whose every attempt would pay for its registers.
[[gnu::noinline]] int32_t Matcher::stretch_at(int32_t s, const uint8_t* text, int32_t len,
                                              int32_t pos) const {
  Stretch& st = stretches_[s];
  if (len - pos < st.need) return -1;
  if (pos + st.rare < len && !st.rare_set.has(text[pos + st.rare])) return -1;
  // Bytes of the stretch inside the text; past them the end of the text
  // stands in for the rest.
  const int32_t inside = std::min(st.width, len - pos);
  if (!st.streaming && st.spent > 4 * (int64_t{len} + st.width)) stretch_start(st, pos);
  // A stretch streams for starts from st.from on, in order.
  if (!st.streaming || pos < st.from || pos + inside < st.at)
    return stretch_walk(st, text, len, pos) ? pos : -1;
  if (inside == 0) return pos;
  if (st.at < pos) stretch_start(st, pos);  // no start before pos is asked for again
  const uint64_t* table = &stretch_bits_[static_cast<size_t>(st.table)];
  uint64_t* state = &stretch_bits_[static_cast<size_t>(st.table + 256 * st.words)];
  const int32_t words = st.words;
  int32_t top = st.top;
  for (const int32_t target = pos + inside; st.at < target; ++st.at) {
    // Bit k of the state: the stretch's first k + 1 bytes fit the text
    // read so far, ending at its last byte.
    const uint64_t* row = table + text[st.at] * words;
    const int32_t n = std::min(words, top + 1);
    for (int32_t w = n - 1; w > 0; --w)
      state[w] = ((state[w] << 1) | (state[w - 1] >> 63)) & row[w];
    state[0] = ((state[0] << 1) | 1) & row[0];
    top = n;
    while (top > 0 && state[top - 1] == 0) --top;
  }
  st.top = top;
  const int32_t k = inside - 1;
  if (((state[k / 64] >> (k % 64)) & 1) == 0) return -1;
  return pos + inside;
}

bool Matcher::match_at(const uint8_t* text, int32_t len, int32_t i, int32_t& end) const {
  int32_t pos = i;
  // Where the next attempt goes if this one fails.
  int32_t resume = i + 1;
  // The repetitions this attempt went through, for remember.
  int32_t nvisited = 0;
  bool fits = true;
  for (int32_t e = 0; e < nelements_; ++e) {
    const Element& el = elements_[e];
    if (el.op <= Op::kClass) {  // a literal or a class
      pos = take(el, text, len, pos);
      if (pos < 0) {
        fits = false;
        break;
      }
    } else if (el.op == Op::kRepeat) {
      const bool skips = e == skip_repeat_ && pos == i + skip_width_;
      RunMemo& memo = memo_[e];
      if (pos <= memo.stop && pos >= memo.from) {
        // Inside the run an earlier attempt walked: it stops where that
        // one stopped.
        pos = memo.stop;
      } else {
        memo.from = pos;
        if (el.code == 1) {
          pos = find_byte(text, pos, len, el.c);
        } else {
          const ByteClass& set = classes_[el.first];
          while (pos < len && set.has(text[pos])) ++pos;
        }
        memo.stop = pos;
      }
      // Starts up to pos - skip_width_ would reach this same pos.
      if (skips) resume = std::max(resume, pos - skip_width_ + 1);
      if (!remembers_) continue;
      if (memo.seen == pos) {
        // From here on the attempt goes as that earlier one went.
        const int32_t result = memo.result;
        if (nvisited > 0) remember(nvisited, result);
        end = result < 0 ? resume : result;
        return result >= 0;
      }
      visited_[nvisited++] = e;
    } else if (el.op == Op::kStretch) {
      pos = stretch_at(el.seg, text, len, pos);
      if (pos < 0) {
        fits = false;
        break;
      }
      e = stretches_[el.seg].last - 1;
    } else {
      suite::write_out(std::to_string(el.c) + " " + std::to_string(el.code) + "\n");
      fatal_dosubs();
    }
  }
  if (nvisited > 0) remember(nvisited, fits ? pos : -1);
  end = fits ? pos : resume;
  return fits;
}

[[gnu::noinline]] void Matcher::remember(int32_t nvisited, int32_t result) const {
  for (int32_t v = 0; v < nvisited; ++v) {
    RunMemo& memo = memo_[visited_[v]];
    memo.seen = memo.stop;
    memo.result = result;
  }
}

int32_t Matcher::next_candidate(const uint8_t* text, int32_t len, int32_t i) const {
  const int32_t limit = len - reach_;
  if (search_ == Search::kEvery || i >= limit) return i;
  int32_t p = search_ == Search::kByte ? scan_byte(text, len, i, limit) : scan(text, len, i, limit);
  if (transition_ && p < limit) {
    // Back to the start of the run, and to the start whose one-byte
    // elements end there: no start before it can succeed.
    const ByteClass& run = classes_[elements_[skip_repeat_].first];
    while (p > i && run.has(text[p - 1])) --p;
    p = std::max(i, p - std::max(skip_width_ - 1, 0));
  }
  return p;
}

int32_t Matcher::scan_byte(const uint8_t* text, int32_t len, int32_t i, int32_t limit) const {
  for (int32_t from = i + offset_; from < limit + offset_;) {
    const void* found =
        std::memchr(text + from, byte_, static_cast<size_t>(limit + offset_ - from));
    if (found == nullptr) break;
    const int32_t at = static_cast<int32_t>(static_cast<const uint8_t*>(found) - text);
    if (passes(text, len, at - offset_)) return at - offset_;
    from = at + 1;
  }
  return limit;
}

template <int32_t kStep, typename F>
__attribute__((always_inline)) inline bool Matcher::blocks(const uint8_t* text, int32_t len,
                                                           int32_t& p, int32_t limit,
                                                           int32_t second, F fits) const {
  const uint8_t* a = text + offset_;
  const uint8_t* b = text + second;
  for (; p + kStep <= limit; p += kStep) {
    if (pick(text, len, fits(a + p, b + p), p, p)) return true;
  }
  return false;
}

#if defined(__SSE2__)
namespace {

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

#if defined(SUITE_AVX2_SCAN)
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
#endif

}  // namespace

bool Matcher::scan16(const uint8_t* text, int32_t len, int32_t& p, int32_t limit) const {
  const Ranges16 primary(ranges_);
  const Ranges16 confirm(confirm_ranges_);
  // Both masks every time: a branch on the first alone, often set, would
  // be mispredicted again and again.
  const bool both = confirm_ok_ && confirm.n > 0;
  const Ranges16& other = both ? confirm : primary;
  return blocks<16>(text, len, p, limit, both ? confirm_offset_ : offset_,
                    [&](const uint8_t* at, const uint8_t* bt) {
                      return uint64_t{primary.mask(at) & other.mask(bt)};
                    });
}

#if defined(SUITE_AVX2_SCAN)
__attribute__((target("avx512bw"))) bool Matcher::scan64(const uint8_t* text, int32_t len,
                                                         int32_t& p, int32_t limit) const {
  // Two single bytes, 64 starts a block: a byte of z is 0 where
  // (x ^ first) | (y ^ second) is, that is where both bytes fit.
  const __m512i first = _mm512_set1_epi8(static_cast<char>(ranges_.lo[0]));
  const __m512i second = _mm512_set1_epi8(static_cast<char>(second_byte()));
  auto fits = [&](const uint8_t* at, const uint8_t* bt) __attribute__((target("avx512bw"))) {
    const __m512i z = _mm512_ternarylogic_epi32(_mm512_xor_si512(_mm512_loadu_si512(at), first),
                                                _mm512_loadu_si512(bt), second, 0xF6);
    return static_cast<uint64_t>(_mm512_testn_epi8_mask(z, z));
  };
  return blocks64(text, len, p, limit, fits);
}

// The 64-byte scans' walk through the text: one block where p lies, then blocks from where the
// searched offset's loads are aligned, four a round. It is inlined into each scan and so takes on
// its processor features.
template <typename F>
__attribute__((always_inline)) inline bool Matcher::blocks64(const uint8_t* text, int32_t len,
                                                             int32_t& p, int32_t limit,
                                                             F fits) const {
  const uint8_t* a = text + offset_;
  const uint8_t* b = text + second_offset();
  auto find = [&](uint64_t m, int32_t q) { return pick(text, len, m, q, p); };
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
  return blocks<64>(text, len, p, limit, second_offset(), fits);
}

__attribute__((target("avx512bw"))) bool Matcher::scan64_ranges(const uint8_t* text, int32_t len,
                                                                int32_t& p, int32_t limit) const {
  // Two sets of one or two ranges each (range_bytes_), 64 starts a
  // block: x - lo, unsigned, is at most span exactly for x in lo..lo+span.
  __m512i r[8];
  for (int k = 0; k < 8; ++k) r[k] = _mm512_set1_epi8(static_cast<char>(range_bytes_[k]));
  auto fits = [&](const uint8_t* at, const uint8_t* bt) __attribute__((target("avx512bw"))) {
    const __m512i x = _mm512_loadu_si512(at);
    const __m512i y = _mm512_loadu_si512(bt);
    const __mmask64 in_a = _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, r[0]), r[1]) |
                           _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, r[2]), r[3]);
    return static_cast<uint64_t>(_mm512_mask_cmple_epu8_mask(in_a, _mm512_sub_epi8(y, r[4]), r[5]) |
                                 _mm512_mask_cmple_epu8_mask(in_a, _mm512_sub_epi8(y, r[6]), r[7]));
  };
  return blocks64(text, len, p, limit, fits);
}

__attribute__((target("avx512bw,avx512vbmi"))) bool Matcher::scan64_sets(const uint8_t* text,
                                                                         int32_t len, int32_t& p,
                                                                         int32_t limit) const {
  // Any two sets, 64 starts a block: each byte looks itself up in its
  // set's table (one byte a value, non-zero for a member), the low 7 bits
  // choosing the entry in each half and the top bit the half. Without a
  // confirming set the searched one stands in for it.
  const uint8_t* ta = reinterpret_cast<const uint8_t*>(table_.data());
  const uint8_t* tb =
      reinterpret_cast<const uint8_t*>(confirm_offset_ < 0 ? table_.data() : confirm_.data());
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
  return blocks64(text, len, p, limit, fits);
}

__attribute__((target("avx2"))) bool Matcher::scan32_ranges(const uint8_t* text, int32_t len,
                                                            int32_t& p, int32_t limit) const {
  // Two sets of one or two ranges each (range_bytes_), 32 starts a block
  // and 128 a round tested at once: x - lo, unsigned, is at most span
  // where min(x - lo, span) is x - lo.
  __m256i r[8];
  for (int k = 0; k < 8; ++k) r[k] = _mm256_set1_epi8(static_cast<char>(range_bytes_[k]));
  const uint8_t* a = text + offset_;
  const uint8_t* b = text + second_offset();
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
    return pick(text, len, static_cast<uint32_t>(_mm256_movemask_epi8(z)), q, p);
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
      text, len, p, limit,
      second_offset(), [&](const uint8_t* at, const uint8_t* bt) __attribute__((target("avx2"))) {
        return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(fits(at, bt)))};
      });
}

__attribute__((target("avx2"))) bool Matcher::scan32(const uint8_t* text, int32_t len, int32_t& p,
                                                     int32_t limit) const {
  if (single_bytes()) {
    // Two single bytes, as for most literal originals: two compares a
    // block, 128 bytes a round tested at once; the masks are made only for
    // a round that holds a start.
    const __m256i first = _mm256_set1_epi8(static_cast<char>(ranges_.lo[0]));
    const __m256i second = _mm256_set1_epi8(static_cast<char>(second_byte()));
    const uint8_t* a = text + offset_;
    const uint8_t* b = text + second_offset();
    for (; p + 128 <= limit; p += 128) {
      __m256i any = _mm256_setzero_si256();
      for (int32_t k = 0; k < 128; k += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + p + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + p + k));
        any = _mm256_or_si256(
            any, _mm256_and_si256(_mm256_cmpeq_epi8(x, first), _mm256_cmpeq_epi8(y, second)));
      }
      if (_mm256_testz_si256(any, any)) continue;
      for (int32_t k = 0; k < 128; k += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + p + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + p + k));
        const uint32_t m = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(x, first), _mm256_cmpeq_epi8(y, second))));
        if (pick(text, len, m, p + k, p)) return true;
      }
    }
  }
  const Set32 primary(ranges_, nibbles_, ranges_ok_);
  const bool both = confirm_offset_ >= 0;
  const Set32 confirm(confirm_ranges_, confirm_nibbles_, confirm_ok_);
  // Both masks every time: a branch on the first alone, often set, would
  // be mispredicted again and again.
  const Set32& other = both ? confirm : primary;
  return blocks<32>(
      text, len, p, limit, both ? confirm_offset_ : offset_,
      [&](const uint8_t* at, const uint8_t* bt)
          __attribute__((target("avx2"))) { return uint64_t{primary.mask(at) & other.mask(bt)}; });
}
#endif
#endif

int32_t Matcher::scan(const uint8_t* text, int32_t len, int32_t i, int32_t limit) const {
  int32_t p = i;
#if defined(__SSE2__)
  if (search_ == Search::kVector) {
#if defined(SUITE_AVX2_SCAN)
    switch (wide_) {
      case Wide::kBytes:
        if (scan64(text, len, p, limit)) return p;
        break;
      case Wide::kRanges:
        if (scan64_ranges(text, len, p, limit)) return p;
        break;
      case Wide::kSets:
        if (scan64_sets(text, len, p, limit)) return p;
        break;
      case Wide::kNone:
        break;
    }
    if (vector_width >= 32 && have_avx2()) {
      if (few_ranges_ && scan32_ranges(text, len, p, limit)) return p;
      if (scan32(text, len, p, limit)) return p;
    }
#endif
    if (vector_width >= 16 && ranges_ok_ && scan16(text, len, p, limit)) return p;
  }
#endif
  for (; p < limit; ++p) {
    if (table_[text[p + offset_]] && passes(text, len, p)) return p;
  }
  return limit;
}

}  // namespace engine
