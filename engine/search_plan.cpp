// SPDX-License-Identifier: MIT
// Search planning: from the compiled elements and a sample of the text,
// plan_search decides how next_candidate looks for start positions (see
// the opening of engine/matcher.cpp): the searched and the confirming
// offsets and their byte sets, the shapes with searches of their own, and
// the bits every occurrence holds in its first 8 bytes. It runs once per
// pair, in four decisions (see plan_search in engine/matcher.h); the plan
// is then only read.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/matcher.h"

namespace engine {
namespace {

// Prefix offsets considered for the search.
constexpr int32_t kMaxOffsets = 16;

// The text's bytes are counted in stretches of kStretch bytes spread over
// it (all of a short one), and counted again after kSampleUses searches
// planned on the same text.
constexpr int32_t kStretches = 64;
constexpr int32_t kStretch = 128;
constexpr int32_t kSampleUses = 32;
// About how many starts of the sample a plan looks at for the searched set
// of the leading elements (to count how often each other offset fits with
// it; with fewer than kJointLeast it does not count) and for the byte
// after a run.
constexpr int64_t kJointStarts = 32;
constexpr int64_t kJointLeast = 8;
constexpr int64_t kRunStarts = 256;
int32_t sample_stride(int32_t len) { return std::max(len / kStretches, kStretch); }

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

}  // namespace

void Matcher::take_sample(const uint8_t* text, int32_t len) {
  // The counts only guide the search, so the counts of a text that has
  // changed a little since are as good, also where a pair has written the
  // new text into the other buffer: they are taken again when the length
  // has moved by more than a sixteenth, and after some uses.
  if (std::abs(int64_t{len} - sampled_len_) * 16 <= len && ++sample_uses_ < kSampleUses) return;
  sampled_len_ = len;
  sample_uses_ = 0;
  count_.fill(0);
  samples_ = 0;
  const int32_t stride = sample_stride(len);
  for (int32_t q = 0; q < len; q += stride) {
    const int32_t n = std::min(kStretch, len - q);
    for (int32_t r = 0; r < n; ++r) ++count_[text[q + r]];
    samples_ += n;
  }
}

template <typename F>
int64_t Matcher::for_each_sampled(const uint8_t* text, int32_t len, const ByteClass& set,
                                  int32_t offset, int32_t width, int64_t most, int64_t& scale,
                                  F f) const {
  int64_t n = 0;
  const bool single = set.count() == 1;
  const uint8_t byte = static_cast<uint8_t>(single ? set.first() : 0);
  // A common set is looked for in every scale-th stretch only, which
  // holds about most of its bytes.
  int64_t common = 0;
  set.for_each([&](int b) { common += count_[b]; });
  scale = 1 + common / most;
  const int64_t stride = int64_t{sample_stride(len)} * scale;
  for (int64_t q = 0; q < len; q += stride) {
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(q + kStretch, len - width + 1));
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

bool Matcher::one_byte_set(int32_t e, int32_t k, ByteClass& set, bool* eot) const {
  for (; e < nelements_; ++e) {
    const Element& el = elements_[e];
    if (el.op == Op::kLiteral) {
      if (k < el.length) {
        set.clear();
        set.add(literals_[el.first + k]);
        if (eot != nullptr) *eot = false;
        return true;
      }
      k -= el.length;
    } else if (el.op == Op::kClass) {
      if (k == 0) {
        set = classes_[el.first];
        if (eot != nullptr) *eot = el.eot;
        return true;
      }
      --k;
    } else {
      return false;
    }
  }
  return false;
}

void Matcher::plan_search(const uint8_t* text, int32_t len) {
  // Only the fields every plan reads are reset: the tables are filled
  // whenever a scan is planned that reads them.
  SearchPlan& plan = plan_;
  plan.search = Search::kEvery;
  plan.offset = 0;
  plan.confirm_offset = -1;
  plan.prefix_mask = plan.prefix_bits = 0;
  plan.reach = 0;
  plan.transition = false;
  plan_skip(plan);
  if (has_error_) return;
  take_sample(text, len);
  ByteClass best{};
  ByteClass second{};
  if (plan.leading_repeat) {
    if (!plan_leading_repeat(plan, best, second)) return;
  } else {
    const int64_t stops = plan_offsets(plan, text, len, best, second);
    plan_run_end(plan, text, len, stops, best, second);
    if (plan.search == Search::kEvery) return;
  }
  plan_scan(plan, best, second);
}

void Matcher::plan_skip(SearchPlan& plan) const {
  plan.leading_repeat = nelements_ > 0 && elements_[0].op == Op::kRepeat;
  plan.skip_repeat = -1;
  plan.skip_width = 0;
  for (int32_t e = 0; e < nelements_; ++e) {
    const Element& el = elements_[e];
    if (el.op == Op::kRepeat) {
      plan.skip_repeat = e;
      break;
    }
    if (el.op != Op::kLiteral && el.op != Op::kClass) break;
    plan.skip_width += el.op == Op::kLiteral ? el.length : 1;
  }
}

bool Matcher::plan_leading_repeat(SearchPlan& plan, ByteClass& best, ByteClass& second) const {
  // The next element takes the byte where the run stops, which is not in
  // the run's set: that byte is searched for, and the attempt starts
  // where the run before it starts. When the next element may take the
  // end of the text instead, any start in a run or at that element's
  // byte is tried.
  if (nelements_ < 2) return false;
  const Element& next = elements_[1];
  const ByteClass& run = classes_[elements_[0].first];
  if (next.op == Op::kLiteral) {
    best.add(literals_[next.first]);
  } else if (next.op == Op::kClass) {
    best = classes_[next.first];
  } else {
    return false;
  }
  if (next.op == Op::kClass && next.eot) {
    best.merge(run);
  } else {
    best.remove(run);
    plan.transition = true;
    // The byte after that one is the next position's ("\?\5,\5": a
    // digit after the comma), unless the end of the text may take that
    // position: a run that stops at the last byte must still be found.
    bool eot = false;
    if (one_byte_set(1, 1, second, &eot) && !eot) plan.confirm_offset = 1;
  }
  plan.search = Search::kVector;
  return true;
}

int64_t Matcher::plan_offsets(SearchPlan& plan, const uint8_t* text, int32_t len, ByteClass& best,
                              ByteClass& second) const {
  const int32_t samples = std::max(samples_, 1);
  // The fixed guess, and the sample's count scaled to 1024 bytes.
  auto weight = [this, samples](int b) {
    return kWeight[b] + static_cast<int>(int64_t{256} * 1024 * count_[b] / samples);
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
  // Where the search would stop in the sampled stretches.
  int64_t stops = 0;
  int best_weight = 0;
  while (noffsets < kMaxOffsets && one_byte_set(0, noffsets, sets[noffsets])) {
    const int w = set_weight(sets[noffsets]);
    if (noffsets == 0 || w < best_weight) {
      best_weight = w;
      plan.offset = noffsets;
    }
    ++noffsets;
  }
  if (noffsets == 0) return stops;
  plan.search = Search::kVector;
  best = sets[plan.offset];
  std::array<int64_t, kMaxOffsets> joint{};
  int64_t scale = 1;
  best.for_each([&](int b) { stops += count_[b]; });
  // Too few of the searched set's bytes in the sample say nothing of
  // how often the others fit with it: the weights alone choose.
  if (stops >= kJointLeast) {
    stops = for_each_sampled(text, len, best, plan.offset, noffsets, kJointStarts, scale,
                             [&](int32_t start) {
                               for (int32_t k = 0; k < noffsets; ++k) {
                                 joint[k] += sets[k].has(text[start + k]);
                               }
                               return true;
                             }) *
            scale;
  }
  int second_weight = 0;
  for (int32_t k = 0; k < noffsets; ++k) {
    if (k == plan.offset) continue;
    const int w = set_weight(sets[k]);
    if (plan.confirm_offset < 0 || joint[k] < joint[plan.confirm_offset] ||
        (joint[k] == joint[plan.confirm_offset] && w < second_weight)) {
      plan.confirm_offset = k;
      second_weight = w;
    }
  }
  if (plan.confirm_offset >= 0) {
    second = sets[plan.confirm_offset];
    stops = joint[plan.confirm_offset] * scale;
  }
  return stops;
}

void Matcher::plan_run_end(SearchPlan& plan, const uint8_t* text, int32_t len, int64_t stops,
                           ByteClass& best, ByteClass& second) const {
  // An occurrence of "x\?x y..." or "wx\?x y..." ends its run of x at a
  // byte of x that a byte of y (not of x) follows. Where that pair of
  // bytes stops the search less often than the leading elements, it is
  // searched for instead, and the attempts start where the elements
  // before the run would begin. Each such stop also walks back over the
  // run, so it must stop clearly less often.
  ByteClass run{};
  ByteClass next{};
  if (plan.skip_width > 2 || !run_then_byte(plan, run, next)) return;
  int64_t scale = 1;
  const int64_t run_stops = for_each_sampled(text, len, next, 1, 2, kRunStarts, scale,
                                             [&](int32_t start) { return run.has(text[start]); }) *
                            scale;
  if (plan.search == Search::kEvery || run_stops * 2 < stops) {
    plan.transition = true;
    plan.search = Search::kVector;
    best = run;
    second = next;
    plan.offset = 0;
    plan.confirm_offset = 1;
  }
}

void Matcher::plan_scan(SearchPlan& plan, const ByteClass& best, const ByteClass& second) const {
  plan.reach = std::max(plan.offset, plan.confirm_offset);
  plan.table.fill(false);
  best.for_each([&plan](int b) { plan.table[b] = true; });
  plan.ranges_ok = to_ranges(best, plan.ranges);
  to_nibbles(best, plan.nibbles);
  plan.confirm_ok = false;
  if (plan.confirm_offset >= 0) {
    plan.confirm.fill(false);
    second.for_each([&plan](int b) { plan.confirm[b] = true; });
    plan.confirm_ok = to_ranges(second, plan.confirm_ranges);
    to_nibbles(second, plan.confirm_nibbles);
  }
  plan_prefix(plan);
  auto few = [](const SearchPlan::Ranges& r) { return r.n >= 1 && r.n <= 2; };
  plan.few_ranges = !plan.single_bytes() && plan.ranges_ok && few(plan.ranges) &&
                    (plan.confirm_offset < 0 || (plan.confirm_ok && few(plan.confirm_ranges)));
  if (plan.few_ranges) {
    // A set of one range tests it twice; without a confirming set the
    // searched one stands in for it.
    const SearchPlan::Ranges& rb = plan.confirm_offset < 0 ? plan.ranges : plan.confirm_ranges;
    plan.range_bytes = {plan.ranges.lo[0],
                        plan.ranges.span[0],
                        plan.ranges.lo[plan.ranges.n - 1],
                        plan.ranges.span[plan.ranges.n - 1],
                        rb.lo[0],
                        rb.span[0],
                        rb.lo[rb.n - 1],
                        rb.span[rb.n - 1]};
  }
  choose_wide(plan);
  // memchr outruns the vector scan only where it seldom stops.
  if (best.count() == 1 && count_[best.first()] * kByteRarity <= std::max(samples_, 1)) {
    plan.search = Search::kByte;
    plan.byte = static_cast<uint8_t>(best.first());
  } else {
    plan.search = Search::kVector;
  }
}

void Matcher::plan_prefix(SearchPlan& plan) const {
  // The set of the k-th byte from where the search stops: the start of an
  // occurrence; for a leading repetition, the byte its run stops at; for
  // the run's-end search, the run's last byte.
  auto set_at = [this, &plan](int32_t k, ByteClass& set) {
    if (!plan.transition) return one_byte_set(0, k, set);
    if (plan.leading_repeat) return one_byte_set(1, k, set);
    if (k > 0) return one_byte_set(plan.skip_repeat + 1, k - 1, set);
    set = classes_[elements_[plan.skip_repeat].first];
    return true;
  };
  std::array<uint8_t, 8> mask{};
  std::array<uint8_t, 8> bits{};
  ByteClass set{};
  for (int32_t k = 0; k < 8 && set_at(k, set); ++k) {
    // Inside the text the position takes a byte of its set: the bits in
    // which all members agree are known ("\-a": all but the case bit).
    int all = 0xFF;
    int any = 0;
    set.for_each([&](int b) {
      all &= b;
      any |= b;
    });
    mask[k] = static_cast<uint8_t>(~(all ^ any));
    bits[k] = static_cast<uint8_t>(all & ~(all ^ any));
  }
  std::memcpy(&plan.prefix_mask, mask.data(), 8);
  std::memcpy(&plan.prefix_bits, bits.data(), 8);
}

bool Matcher::run_then_byte(const SearchPlan& plan, ByteClass& run, ByteClass& next) const {
  if (plan.skip_repeat < 1 || plan.skip_repeat + 1 >= nelements_) return false;
  // The byte set of the last position before the repetition.
  const Element& before = elements_[plan.skip_repeat - 1];
  ByteClass x{};
  if (before.op == Op::kLiteral) {
    x.add(literals_[before.first + before.length - 1]);
  } else {
    x = classes_[before.first];
  }
  run = classes_[elements_[plan.skip_repeat].first];
  if (!(x == run)) return false;
  // The byte after the run: the repetition stopped there, so it is not in
  // the run's set, and the next element takes it.
  const Element& after = elements_[plan.skip_repeat + 1];
  next.clear();
  if (after.op == Op::kLiteral) {
    next.add(literals_[after.first]);
  } else if (after.op == Op::kClass && !after.eot) {
    next = classes_[after.first];
  } else {
    return false;
  }
  next.remove(run);
  return true;
}

}  // namespace engine
