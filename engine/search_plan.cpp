// SPDX-License-Identifier: MIT
// Search planning: from the compiled original and a sample of the text,
// plan_search decides how next_candidate looks for start positions (see
// the opening of engine/matcher.cpp): the searched and the confirming
// offsets and their byte sets, the shapes with searches of their own, and
// the bits every occurrence holds in its first 8 bytes. It runs once per
// pair, in four decisions; the plan is then only read.
#include "engine/search_plan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/scan.h"

namespace engine {
namespace {

// Prefix offsets considered for the search.
constexpr int32_t kMaxOffsets = 16;

// The sample's bytes are counted again after kSampleUses searches planned
// on the same text.
constexpr int32_t kSampleUses = 32;
// The text's length moves by more than a 1/kSampleDrift part.
constexpr int64_t kSampleDrift = 16;
// About how many starts of the sample a plan looks at for the searched set
// of the leading elements (to count how often each other offset fits with
// it; with fewer than kJointLeast it does not count) and for the byte
// after a streak.
constexpr int64_t kJointStarts = 32;
constexpr int64_t kJointLeast = 8;
constexpr int64_t kStreakStarts = 256;
int32_t sample_stride(int32_t len) {
  return std::max(len / TextSample::kWindows, TextSample::kWindowBytes);
}

// A single byte rarer than one in kByteRarity sampled bytes is searched
// for with memchr.
constexpr int64_t kByteRarity = 4096;

// How often a byte turns up in ordinary text and markup, roughly: the
// search looks for the rarest byte set of the original's first elements.
constexpr std::array<int, 256> kWeight = [] {
  std::array<int, 256> w{};
  for (int c = 0; c < 256; ++c) {
    if (c >= 'a' && c <= 'z')
      w[c] = 20;
    else if (c >= '0' && c <= '9')
      w[c] = 10;
    else if (c >= 'A' && c <= 'Z')
      w[c] = 5;
    else
      w[c] = 1;
  }
  for (char c : std::string_view(".,;:-'&#\t\r")) w[static_cast<uint8_t>(c)] = 8;
  for (char c : std::string_view("<>/\"=\n")) w[static_cast<uint8_t>(c)] = 40;
  for (char c : std::string_view("taoinsr")) w[static_cast<uint8_t>(c)] = 45;
  w['e'] = 60;
  w[' '] = 100;
  return w;
}();

// The set as at most four ranges: false when it takes more.
bool to_ranges(const ByteClass& set, SearchPlan::Ranges& ranges) {
  // The members in order: a member that does not follow the last one
  // starts a new range.
  ranges.n = 0;
  int last = -2;
  bool fits = true;
  set.for_each([&](int b) {
    if (b == last + 1 && ranges.n > 0) {
      ++ranges.span[ranges.n - 1];
    } else if (ranges.n == 4) {
      fits = false;
    } else {
      ranges.lo[ranges.n] = static_cast<uint8_t>(b);
      ranges.span[ranges.n] = 0;
      ++ranges.n;
    }
    last = b;
  });
  return fits;
}

// The set as nibble tables.
void to_nibbles(const ByteClass& set, SearchPlan::Nibbles& nibbles) {
  nibbles.lo.fill(0);
  nibbles.hi.fill(0);
  set.for_each([&nibbles](int b) {
    const uint8_t bit = static_cast<uint8_t>(1 << ((b >> 4) & 7));
    (b < 128 ? nibbles.lo : nibbles.hi)[b & 15] |= bit;
  });
}

// The four decisions for one original and sample, into plan.
class Planner {
 public:
  using Op = CompiledOriginal::Op;
  using Element = CompiledOriginal::Element;
  using Search = SearchPlan::Search;

  Planner(const CompiledOriginal& original, const TextSample& sample, int vector_width)
      : o_(original), sample_(sample) {
    plan_.vector_width = vector_width;
  }

  SearchPlan plan() {
    plan_skip();
    if (o_.has_error) return plan_;
    ByteClass searched{};
    ByteClass confirming{};
    if (plan_.leading_repeat) {
      if (!plan_leading_repeat(searched, confirming)) return plan_;
    } else {
      const int64_t stops = plan_offsets(searched, confirming);
      plan_streak_end(stops, searched, confirming);
      if (plan_.search == Search::kEvery) return plan_;
    }
    plan_scan(searched, confirming);
    return plan_;
  }

 private:
  // 1. Which repetition an attempt's failure lets the next start skip past
  // (skip_repeat, skip_width), and whether the original begins with one.
  void plan_skip();
  // 2. What the search looks for: for a leading repetition, the byte its
  // streak stops at (false when there is none to look for); else the
  // searched and the confirming offsets of the leading one-byte elements,
  // returning how often the pair stops in the sample.
  bool plan_leading_repeat(ByteClass& searched, ByteClass& confirming);
  int64_t plan_offsets(ByteClass& searched, ByteClass& confirming);
  // 3. Whether the end of the first repetition's streak stops less often than
  // stops, and is looked for instead.
  void plan_streak_end(int64_t stops, ByteClass& searched, ByteClass& confirming);
  // 4. How the searched and the confirming sets are looked for: their
  // tables and ranges, the prefix bits, memchr or a vector scan.
  void plan_scan(const ByteClass& searched, const ByteClass& confirming);
  void plan_prefix();
  // For an original that begins with one-byte elements, the last of them
  // x, then "\?x" and an element of one byte: the streak's set, and the set
  // of that element less the streak's.
  bool streak_then_byte(ByteClass& streak, ByteClass& next) const;
  // Calls f(s) for each start s in the sample windows, with width bytes
  // from s in the text, whose byte at s + offset is in set; returns how
  // many times f returned true. A set common in the sample is looked for
  // in every scale-th window only, for about most starts: the counts are
  // then scale times too small.
  template <typename F>
  int64_t for_each_sampled(const ByteClass& set, int32_t offset, int32_t width, int64_t most,
                           int64_t& scale, F f) const;
  const ByteClass& set_of(const Element& el) const { return o_.classes[el.set]; }

  const CompiledOriginal& o_;
  const TextSample& sample_;
  SearchPlan plan_;
};

template <typename F>
int64_t Planner::for_each_sampled(const ByteClass& set, int32_t offset, int32_t width, int64_t most,
                                  int64_t& scale, F f) const {
  const uint8_t* text = sample_.text;
  const int32_t len = sample_.len;
  int64_t n = 0;
  const bool single = set.count() == 1;
  const uint8_t byte = static_cast<uint8_t>(single ? set.first() : 0);
  // A common set is looked for in every scale-th window only, which
  // holds about most of its bytes.
  int64_t common = 0;
  set.for_each([&](int b) { common += sample_.count[b]; });
  scale = 1 + common / most;
  const int64_t stride = int64_t{sample_stride(len)} * scale;
  for (int64_t q = 0; q < len; q += stride) {
    const int32_t end =
        static_cast<int32_t>(std::min<int64_t>(q + TextSample::kWindowBytes, len - width + 1));
    for (int32_t s = static_cast<int32_t>(q); s < end; ++s) {
      if (single) {
        const void* hit = std::memchr(text + s + offset, byte, static_cast<size_t>(end - s));
        if (hit == nullptr) break;
        s = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - text) - offset;
      } else if (!set.has(text[s + offset])) {
        continue;
      }
      if (f(s)) ++n;
    }
  }
  return n;
}

void Planner::plan_skip() {
  const int32_t n = o_.nelements;
  plan_.leading_repeat = n > 0 && CompiledOriginal::kind(o_.elements[0]) == Op::kRepeat;
  for (int32_t e = 0; e < n; ++e) {
    const Element& el = o_.elements[e];
    const Op op = CompiledOriginal::kind(el);
    if (op == Op::kRepeat) {
      plan_.skip_repeat = e;
      break;
    }
    if (op != Op::kLiteral && op != Op::kClass) break;
    plan_.skip_width += op == Op::kLiteral ? el.length : 1;
  }
}

bool Planner::plan_leading_repeat(ByteClass& searched, ByteClass& confirming) {
  // The next element takes the byte where the streak stops, which is not in
  // the streak's set: that byte is searched for, and the attempt starts
  // where the streak before it starts. When the next element may take the
  // end of the text instead, any start in a streak or at that element's
  // byte is tried.
  if (o_.nelements < 2) return false;
  const Element& next = o_.elements[1];
  const Op op = CompiledOriginal::kind(next);
  const ByteClass& streak = set_of(o_.elements[0]);
  if (op == Op::kLiteral) {
    searched.add(o_.literals[next.literal]);
  } else if (op == Op::kClass) {
    searched = set_of(next);
  } else {
    return false;
  }
  if (op == Op::kClass && next.eot) {
    searched.merge(streak);
  } else {
    searched.remove(streak);
    plan_.transition = true;
    plan_.streak_set = streak;
    // The byte after that one is the next position's ("\?\5,\5": a
    // digit after the comma), unless the end of the text may take that
    // position: a streak that stops at the last byte must still be found.
    bool eot = false;
    if (o_.one_byte_set(1, 1, confirming, &eot) && !eot) plan_.confirm_offset = 1;
  }
  plan_.search = Search::kVector;
  return true;
}

int64_t Planner::plan_offsets(ByteClass& searched, ByteClass& confirming) {
  const uint8_t* text = sample_.text;
  const int32_t samples = std::max(sample_.samples, 1);
  // The fixed guess, and the sample's count scaled to 1024 bytes.
  auto weight = [this, samples](int b) {
    return kWeight[b] + static_cast<int>(int64_t{256} * 1024 * sample_.count[b] / samples);
  };
  auto set_weight = [&weight](const ByteClass& set) {
    int w = 0;
    set.for_each([&](int b) { w += weight(b); });
    return w;
  };
  // The byte sets of the leading one-byte elements: the rarest is
  // searched for, and the one that fits least often with it in the
  // sample confirms a candidate.
  std::array<ByteClass, kMaxOffsets> sets;
  int32_t noffsets = 0;
  // Where the search would stop in the sample windows.
  int64_t stops = 0;
  int searched_weight = 0;
  while (noffsets < kMaxOffsets && o_.one_byte_set(0, noffsets, sets[noffsets])) {
    const int w = set_weight(sets[noffsets]);
    if (noffsets == 0 || w < searched_weight) {
      searched_weight = w;
      plan_.searched_offset = noffsets;
    }
    ++noffsets;
  }
  if (noffsets == 0) return stops;
  plan_.search = Search::kVector;
  searched = sets[plan_.searched_offset];
  std::array<int64_t, kMaxOffsets> joint{};
  int64_t scale = 1;
  searched.for_each([&](int b) { stops += sample_.count[b]; });
  // Too few of the searched set's bytes in the sample say nothing of
  // how often the others fit with it: the weights alone choose.
  if (stops >= kJointLeast) {
    stops = for_each_sampled(searched, plan_.searched_offset, noffsets, kJointStarts, scale,
                             [&](int32_t start) {
                               for (int32_t k = 0; k < noffsets; ++k) {
                                 joint[k] += sets[k].has(text[start + k]);
                               }
                               return true;
                             }) *
            scale;
  }
  int confirm_weight = 0;
  for (int32_t k = 0; k < noffsets; ++k) {
    if (k == plan_.searched_offset) continue;
    const int w = set_weight(sets[k]);
    if (plan_.confirm_offset < 0 || joint[k] < joint[plan_.confirm_offset] ||
        (joint[k] == joint[plan_.confirm_offset] && w < confirm_weight)) {
      plan_.confirm_offset = k;
      confirm_weight = w;
    }
  }
  if (plan_.confirm_offset >= 0) {
    confirming = sets[plan_.confirm_offset];
    stops = joint[plan_.confirm_offset] * scale;
  }
  return stops;
}

void Planner::plan_streak_end(int64_t stops, ByteClass& searched, ByteClass& confirming) {
  // An occurrence of "x\?x y..." or "wx\?x y..." ends its streak of x at a
  // byte of x that a byte of y (not of x) follows. Where that pair of
  // bytes stops the search less often than the leading elements, it is
  // searched for instead, and the attempts start where the elements
  // before the streak would begin. Each such stop also walks back over the
  // streak, so it must stop clearly less often.
  ByteClass streak{};
  ByteClass next{};
  if (plan_.skip_width > 2 || !streak_then_byte(streak, next)) return;
  const uint8_t* text = sample_.text;
  int64_t scale = 1;
  const int64_t streak_stops =
      for_each_sampled(next, 1, 2, kStreakStarts, scale,
                       [&](int32_t start) { return streak.has(text[start]); }) *
      scale;
  if (plan_.search == Search::kEvery || streak_stops * 2 < stops) {
    plan_.transition = true;
    plan_.streak_set = streak;
    plan_.search = Search::kVector;
    searched = streak;
    confirming = next;
    plan_.searched_offset = 0;
    plan_.confirm_offset = 1;
  }
}

void Planner::plan_scan(const ByteClass& searched, const ByteClass& confirming) {
  SearchPlan& plan = plan_;
  plan.reach = std::max(plan.searched_offset, plan.confirm_offset);
  searched.for_each([&plan](int b) { plan.searched_table[b] = true; });
  plan.searched_in_ranges = to_ranges(searched, plan.searched_ranges);
  to_nibbles(searched, plan.searched_nibbles);
  if (plan.confirm_offset >= 0) {
    confirming.for_each([&plan](int b) { plan.confirm_table[b] = true; });
    plan.confirm_in_ranges = to_ranges(confirming, plan.confirm_ranges);
    to_nibbles(confirming, plan.confirm_nibbles);
  }
  plan_prefix();
  auto few = [](const SearchPlan::Ranges& r) { return r.n >= 1 && r.n <= 2; };
  plan.few_ranges =
      !plan.single_bytes() && plan.searched_in_ranges && few(plan.searched_ranges) &&
      (plan.confirm_offset < 0 || (plan.confirm_in_ranges && few(plan.confirm_ranges)));
  if (plan.few_ranges) {
    // A set of one range tests it twice; without a confirming set the
    // searched one stands in for it.
    const SearchPlan::Ranges& ra = plan.searched_ranges;
    const SearchPlan::Ranges& rb = plan.confirm_offset < 0 ? ra : plan.confirm_ranges;
    plan.range_bytes = {ra.lo[0], ra.span[0], ra.lo[ra.n - 1], ra.span[ra.n - 1],
                        rb.lo[0], rb.span[0], rb.lo[rb.n - 1], rb.span[rb.n - 1]};
  }
  plan.scan64 = choose_scan64(plan);
  // memchr outruns the vector scan only where it seldom stops.
  if (searched.count() == 1 &&
      sample_.count[searched.first()] * kByteRarity <= std::max(sample_.samples, 1)) {
    plan.search = Search::kByte;
    plan.searched_byte = static_cast<uint8_t>(searched.first());
  } else {
    plan.search = Search::kVector;
  }
}

void Planner::plan_prefix() {
  // The set of the k-th byte from where the search stops: the start of an
  // occurrence; for a leading repetition, the byte its streak stops at; for
  // the streak's-end search, the streak's last byte.
  auto set_at = [this](int32_t k, ByteClass& set) {
    if (!plan_.transition) return o_.one_byte_set(0, k, set);
    if (plan_.leading_repeat) return o_.one_byte_set(1, k, set);
    if (k > 0) return o_.one_byte_set(plan_.skip_repeat + 1, k - 1, set);
    set = set_of(o_.elements[plan_.skip_repeat]);
    return true;
  };
  std::array<uint8_t, 8> mask{};
  std::array<uint8_t, 8> bits{};
  ByteClass set{};
  for (int32_t k = 0; k < 8 && set_at(k, set); ++k) {
    // Inside the text the position takes a byte of its set: the bits in
    // which all members agree are fixed ("\-a": all but the case bit).
    int all = 0xFF;
    int any = 0;
    set.for_each([&](int b) {
      all &= b;
      any |= b;
    });
    mask[k] = static_cast<uint8_t>(~(all ^ any));
    bits[k] = static_cast<uint8_t>(all & ~(all ^ any));
  }
  std::memcpy(&plan_.prefix_mask, mask.data(), 8);
  std::memcpy(&plan_.prefix_bits, bits.data(), 8);
}

bool Planner::streak_then_byte(ByteClass& streak, ByteClass& next) const {
  const int32_t r = plan_.skip_repeat;
  if (r < 1 || r + 1 >= o_.nelements) return false;
  // The byte set of the last position before the repetition.
  const Element& before = o_.elements[r - 1];
  ByteClass x{};
  if (CompiledOriginal::kind(before) == Op::kLiteral) {
    x.add(o_.literals[before.literal + before.length - 1]);
  } else {
    x = set_of(before);
  }
  streak = set_of(o_.elements[r]);
  if (!(x == streak)) return false;
  // The byte after the streak: the repetition stopped there, so it is not in
  // the streak's set, and the next element takes it.
  const Element& after = o_.elements[r + 1];
  const Op op = CompiledOriginal::kind(after);
  next.clear();
  if (op == Op::kLiteral) {
    next.add(o_.literals[after.literal]);
  } else if (op == Op::kClass && !after.eot) {
    next = set_of(after);
  } else {
    return false;
  }
  next.remove(streak);
  return true;
}

}  // namespace

void TextSample::take(const uint8_t* text_in, int32_t len_in) {
  text = text_in;
  len = len_in;
  // The counts only guide the search, so the counts of a text that has
  // changed a little since are as good, also where a pair has written the
  // new text into the other buffer: they are taken again when the length
  // has moved by more than a kSampleDrift-th part, and after some uses.
  if (std::abs(int64_t{len} - sampled_len_) * kSampleDrift <= len && ++uses_ < kSampleUses) return;
  sampled_len_ = len;
  uses_ = 0;
  count.fill(0);
  samples = 0;
  const int32_t stride = sample_stride(len);
  for (int32_t q = 0; q < len; q += stride) {
    const int32_t n = std::min(kWindowBytes, len - q);
    for (int32_t r = 0; r < n; ++r) ++count[text[q + r]];
    samples += n;
  }
}

SearchPlan plan_search(const CompiledOriginal& original, const TextSample& sample,
                       int vector_width) {
  return Planner(original, sample, vector_width).plan();
}

}  // namespace engine
