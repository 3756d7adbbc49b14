// SPDX-License-Identifier: MIT
// The attempts, one start at a time. Each is one walk: repetition never
// gives a byte back, and where each element starts only grows with the
// attempt's start. A repetition's streak is walked once: an attempt that
// reaches it inside the streak an earlier attempt walked takes that
// streak's end. When an attempt stops a streak where an earlier one stopped it, the
// rest goes as it went then, so it takes that outcome at once. A long
// stretch is tested byte by byte until that has cost kStretchBudget tests
// per byte of the text and of the stretch; from then on it is followed
// through the text once for all starts at a time, a word of 64 of its bytes
// per text byte (Shift-And). Before either, a long stretch that holds a
// literal of at least 64 bytes (its needle) asks the needle's Two-Way
// search whether the needle lies where the attempt needs it; the attempts
// together pay O(n + m) for that over a text of n bytes and a needle of m,
// and a needle that the text lacks fails every attempt at once.
#include "engine/attempts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/output.h"
#include "engine/fatal.h"
#include "engine/scan.h"

namespace engine {
namespace {

using Op = CompiledOriginal::Op;

// A stream table's rows for the byte values; the state's row follows them.
constexpr int32_t kByteRows = CompiledOriginal::kStreamRows - 1;

// Strings of up to this many bytes are compared without a call.
constexpr int32_t kInlineCompare = 8;

// Whether the n bytes at a and b agree.
bool same_bytes(const uint8_t* a, const uint8_t* b, int32_t n) {
  if (n > kInlineCompare) return std::memcmp(a, b, static_cast<size_t>(n)) == 0;
  for (int32_t k = 0; k < n; ++k) {
    if (a[k] != b[k]) return false;
  }
  return true;
}

}  // namespace

void Attempts::begin(const CompiledOriginal& original, const SearchPlan& plan) {
  original_ = &original;
  skip_repeat_ = plan.skip_repeat;
  skip_width_ = plan.skip_width;
  vector_width_ = plan.vector_width;
  walked_ = 0;
  // Past a few elements, an attempt that reaches a repetition's streak end
  // that an earlier one reached takes that one's outcome.
  remembers_ = !original.few_elements();
  for (int32_t e = 0; e < original.nelements; ++e) {
    if (original.elements[e].op == Op::kRepeat) memo_[e] = {-1, -1, -1, -1};
  }
  for (int32_t s = 0; s < original.nstretches; ++s) {
    streams_[s] = {0, false, 0, 0, 0};
    const Stretch& st = original.stretches[s];
    if (st.needle < 0) continue;
    const Element& el = original.elements[st.needle];
    needles_[s].prepare(&original.literals[el.literal], el.length);
  }
}

// A literal, or a class, which the end of the text may satisfy without a
// byte.
inline int32_t Attempts::take(const CompiledOriginal& o, const Element& el, const uint8_t* text,
                              int32_t len, int32_t pos) {
  if (el.length > 0) {  // a literal
    if (len - pos < el.length || !same_bytes(text + pos, &o.literals[el.literal], el.length)) {
      return -1;
    }
    return pos + el.length;
  }
  if (pos < len) return o.classes[el.set].has(text[pos]) ? pos + 1 : -1;
  return el.eot ? pos : -1;
}

bool Attempts::stretch_walk(const Stretch& st, Stream& sm, const uint8_t* text, int32_t len,
                            int32_t& pos) const {
  int32_t p = pos;
  for (int32_t e = st.first; e < st.last; ++e) {
    const int32_t next = take(*original_, original_->elements[e], text, len, p);
    if (next < 0) {
      // A literal may have been compared whole.
      sm.spent += p - pos + 1 + original_->elements[e].length;
      return false;
    }
    p = next;
  }
  sm.spent += p - pos + 1;
  pos = p;
  return true;
}

void Attempts::stretch_start(const Stretch& st, Stream& sm, int32_t from) {
  uint64_t* table = &stream_bits_[static_cast<size_t>(st.table)];
  // A state that has streamed is 0 from its top word on.
  int32_t dirty = st.words;
  if (sm.streaming) {
    dirty = std::min(sm.top, st.words);
  } else {
    std::fill(table, table + kByteRows * st.words, uint64_t{0});
    int32_t k = 0;
    for (int32_t e = st.first; e < st.last; ++e) {
      const Element& el = original_->elements[e];
      if (el.length > 0) {  // a literal
        for (int32_t n = 0; n < el.length; ++n, ++k) {
          table[original_->literals[el.literal + n] * st.words + k / 64] |= uint64_t{1} << (k % 64);
        }
      } else {
        const uint64_t bit = uint64_t{1} << (k % 64);
        const int32_t word = k / 64;
        original_->classes[el.set].for_each([&](int c) { table[c * st.words + word] |= bit; });
        ++k;
      }
    }
    sm.streaming = true;
  }
  uint64_t* state = table + kByteRows * st.words;
  std::fill(state, state + dirty, uint64_t{0});
  sm.from = sm.at = from;
  sm.top = 0;
}

// Kept out of match_at, whose every attempt would pay for its registers.
[[gnu::noinline]] int32_t Attempts::stretch_at(int32_t s, const uint8_t* text, int32_t len,
                                               int32_t pos) {
  const Stretch& st = original_->stretches[s];
  Stream& sm = streams_[s];
  if (len - pos < st.need) return -1;
  if (pos + st.rare < len && !st.rare_set.has(text[pos + st.rare])) return -1;
  // The needle first: the attempts ask for it at rising places, where its
  // search reads each byte of the text a bounded number of times for all
  // of them together; a place before the end of an occurrence that
  // succeeded is never asked for again, so what it read there holds.
  if (st.needle >= 0) {
    const int32_t at = needles_[s].find(text, len, pos + st.needle_at);
    if (at != pos + st.needle_at) {
      needle_next_ = at;
      return -1;
    }
  }
  // Bytes of the stretch inside the text; past them the end of the text
  // stands in for the rest.
  const int32_t inside = std::min(st.width, len - pos);
  if (!sm.streaming && sm.spent > kStretchBudget * (int64_t{len} + st.width)) {
    stretch_start(st, sm, pos);
  }
  // A stretch streams for starts from sm.from on, in order.
  if (!sm.streaming || pos < sm.from || pos + inside < sm.at)
    return stretch_walk(st, sm, text, len, pos) ? pos : -1;
  if (inside == 0) return pos;
  if (sm.at < pos) stretch_start(st, sm, pos);  // no start before pos is asked for again
  const uint64_t* table = &stream_bits_[static_cast<size_t>(st.table)];
  uint64_t* state = &stream_bits_[static_cast<size_t>(st.table + kByteRows * st.words)];
  const int32_t words = st.words;
  int32_t top = sm.top;
  for (const int32_t target = pos + inside; sm.at < target; ++sm.at) {
    // Bit k of the state: the stretch's first k + 1 bytes fit the text
    // read so far, ending at its last byte.
    const uint64_t* row = table + text[sm.at] * words;
    const int32_t n = std::min(words, top + 1);
    for (int32_t w = n - 1; w > 0; --w)
      state[w] = ((state[w] << 1) | (state[w - 1] >> 63)) & row[w];
    state[0] = ((state[0] << 1) | 1) & row[0];
    top = n;
    while (top > 0 && state[top - 1] == 0) --top;
  }
  sm.top = top;
  const int32_t k = inside - 1;
  if (((state[k / 64] >> (k % 64)) & 1) == 0) return -1;
  return pos + inside;
}

bool Attempts::match_at(const uint8_t* text, int32_t len, int32_t i, int32_t& end) {
  const CompiledOriginal& o = *original_;
  int32_t pos = i;
  // Where the next attempt goes if this one fails.
  int32_t resume = i + 1;
  // The repetitions this attempt went through, for remember.
  int32_t nvisited = 0;
  bool fits = true;
  for (int32_t e = 0; e < o.nelements; ++e) {
    const Element& el = o.elements[e];
    if (el.op <= Op::kClass) {  // a literal or a class
      pos = take(o, el, text, len, pos);
      if (pos < 0) {
        fits = false;
        break;
      }
    } else if (el.op == Op::kRepeat) {
      const bool skips = e == skip_repeat_ && pos == i + skip_width_;
      StreakMemo& memo = memo_[e];
      if (pos <= memo.stop && pos >= memo.from) {
        // Inside the streak an earlier attempt walked: it stops where that
        // one stopped.
        pos = memo.stop;
      } else {
        memo.from = pos;
        if (el.one_stop) {
          pos = find_byte(text, pos, len, el.stop_byte, vector_width_);
        } else {
          const ByteClass& set = o.classes[el.set];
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
      const int32_t at = pos;
      needle_next_ = -2;
      pos = stretch_at(el.stretch, text, len, pos);
      if (pos < 0) {
        // Every later start whose needle place would come before the
        // needle's next place fails alike: one-byte elements alone before
        // the stretch put it at the same offset from each start.
        if (needle_next_ != -2 && o.stretches[el.stretch].fixed_offset) {
          resume =
              needle_next_ < 0
                  ? len + 1
                  : std::max(resume, needle_next_ - (at - i) - o.stretches[el.stretch].needle_at);
        }
        fits = false;
        break;
      }
      e = o.stretches[el.stretch].last - 1;
    } else {
      fail_at_error();
    }
  }
  if (nvisited > 0) remember(nvisited, fits ? pos : -1);
  end = fits ? pos : resume;
  return fits;
}

// An attempt that reaches the error code ends the program, as the
// language has it: the position's two codes, then the fatal message.
[[gnu::noinline, gnu::cold]] void Attempts::fail_at_error() const {
  suite::write_out(std::to_string(original_->error_char) + " " +
                   std::to_string(original_->error_code) + "\n");
  fatal_dosubs();
}

[[gnu::noinline]] void Attempts::remember(int32_t nvisited, int32_t result) {
  // What the attempt cost: the repetitions it went through and their streaks.
  int64_t walked = kVisit * nvisited;
  for (int32_t v = 0; v < nvisited; ++v) {
    StreakMemo& memo = memo_[visited_[v]];
    walked += memo.stop - memo.from;
    memo.seen = memo.stop;
    memo.result = result;
  }
  walked_ += walked;
}

}  // namespace engine
