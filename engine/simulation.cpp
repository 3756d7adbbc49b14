// SPDX-License-Identifier: MIT
// Worst case. For an original of S states (a byte for each byte a one-byte
// element takes, one for each repetition), a search over n bytes of text
// costs
//
//   O(n * S / 64)
//
// word operations, whatever the original, because every attempt is followed
// at once. An attempt never gives a byte back, so it is one walk, and its
// place in that walk is a state. Two attempts at the same state at the same
// place of the text have the same future: they merge. So the attempts under
// way at one place are a set of states, one bit each, and a text byte moves
// all of them in a few operations a word:
//
//   - a thread enters at the first state at every place;
//   - the threads at repetitions that lack the byte pass on past the whole
//     row of such repetitions: with P the passing states and D the live
//     ones, D & ~P | ((D & P) + P) & ~P, the carry of the sum running
//     through each row to the state after it;
//   - a thread at the accepting state has found an occurrence that ends
//     here;
//   - the threads at one-byte states that take the byte move on one state
//     ((D & B[c]) << 1), those at repetitions that hold it stay, the others
//     end.
//
// At the end of the text the repetitions and the one-byte states that the
// end satisfies pass, and nothing is taken.
//
// Which start the occurrence belongs to: where each element of an attempt
// begins only grows with the attempt's start, so its end grows too, and
// the first place where any attempt ends is the end of the leftmost start
// that succeeds. From that end e the places are walked back to the search's
// first place, with the set of states from which the walk reaches e
// exactly: a one-byte state that takes the byte and leads to such a state
// one place on, a repetition that holds the byte and is such a state one
// place on, and a repetition that lacks the byte when the state after it
// is one here (the same sum, the states numbered the other way round, fills
// each row below such a state). The least place where the first state is
// in the set is the start. Both walks cover the places from the search's
// first place to e once, and the next search begins at e: each text byte is
// stepped over a bounded number of times. When no thread is alive the
// search jumps to the next place where an attempt may begin; a carry that
// runs past the live words jumps over words that are all passing states.
//
// The sets met are kept, with what each byte made of them, in a cache of
// fixed size (engine/state_cache.h), as a lazy DFA keeps them: a set and a
// byte met before give the next set at the cost of a lookup, whatever the
// set's words. A step the cache does not know costs a step over the words
// as above, a hash over them and their copy: O(S / 64) still. When the
// cache fills it is emptied, or, when it served fewer steps than it took,
// left aside for as many steps as it lasted (each byte then takes the plain
// step) and then emptied: the bound stands, and a text that meets the same
// sets again gets them from the cache.
//
//   original "a\?b\?cd", text "xabbd": at 1 a thread enters and takes "a";
//   at 2 and 3 it stays at "\?b"; at 4 "d" passes "\?b" and "\?c", the
//   thread takes "d" and accepts at 5. Walking back from 5: "d" at 4 leads
//   there, "\?c" and "\?b" at 4, "\?b" at 3 and 2, "a" at 1: the start is 1.
#include "engine/simulation.h"

#include <algorithm>
#include <cstddef>

#include "common/map_in.h"
#include "engine/simulation_step.h"

namespace engine {

void Simulation::begin(int32_t n, int vector_width) {
  n_ = n;
  words_ = (n + 1) / 64 + 1;
  added_ = 0;
  const auto table_end = static_cast<ptrdiff_t>(kRows * 2 * words_);
  if (table_end > mapped_) {
    // The tables of a long original span megabytes, which the fills below
    // would map in page by page: one call maps them in at once.
    const auto from = static_cast<size_t>(mapped_);
    const auto bytes = static_cast<size_t>(table_end - mapped_) * sizeof(uint64_t);
    suite::map_in(&forward_[from], bytes);
    suite::map_in(&backward_[from], bytes);
    suite::map_in(&next_stop_[from / 2], bytes / 4);
    mapped_ = table_end;
  }
  std::fill(forward_.begin(), forward_.begin() + table_end, uint64_t{0});
  std::fill(backward_.begin(), backward_.begin() + table_end, uint64_t{0});
  std::fill(repeats_.begin(), repeats_.begin() + words_, uint64_t{0});
  std::fill(repeats_backward_.begin(), repeats_backward_.begin() + words_, uint64_t{0});
  std::fill(live_.begin(), live_.begin() + words_ + 1, uint64_t{0});
  top_ = -1;
  step_words_ = vector_step_words(vector_width);
  caching_ = cache_.begin();
  stale_ = false;
  cur_ = caching_ ? StateCache::kEmpty : StateCache::kNone;
  hits_ = misses_ = plain_left_ = cached_steps_ = fills_ = 0;
}

void Simulation::add_byte(const ByteClass& set, bool eot) {
  const int32_t k = added_++;
  set.for_each([&](int c) {
    set_forward(c, 0, k);
    set_backward(c, 0, k);
  });
  if (eot) {
    set_forward(kEndRow, 1, k);
    set_backward(kEndRow, 1, k);
  }
}

void Simulation::add_literal(uint8_t byte) {
  const int32_t k = added_++;
  set_forward(byte, 0, k);
  set_backward(byte, 0, k);
}

void Simulation::add_repeat(const ByteClass& set) {
  const int32_t k = added_++;
  repeats_[static_cast<size_t>(k / 64)] |= uint64_t{1} << (k % 64);
  const int32_t r = n_ - k;
  repeats_backward_[static_cast<size_t>(r / 64)] |= uint64_t{1} << (r % 64);
  // Until finish, a byte's passed half holds the repetitions that hold the
  // byte: a set of few bytes costs a few bits here, not one per byte it
  // lacks. finish turns them into the repetitions that lack it.
  set.for_each([&](int c) {
    set_forward(c, 1, k);
    set_backward(c, 1, k);
  });
  set_forward(kEndRow, 1, k);
  set_backward(kEndRow, 1, k);
}

void Simulation::finish() {
  // The bytes' passed halves: the repetitions, less those that hold the
  // byte (add_repeat); only repetitions are in them.
  for (int row = 0; row < kEndRow; ++row) {
    for (int half = 0; half < 2; ++half) {
      auto& table = half == 0 ? forward_ : backward_;
      const uint64_t* repeats = half == 0 ? repeats_.data() : repeats_backward_.data();
      uint64_t* passed = &table[static_cast<size_t>((row * 2 + 1) * words_)];
      for (int32_t w = 0; w < words_; ++w) passed[w] = repeats[w] & ~passed[w];
    }
  }
  for (int row = 0; row < kRows; ++row) {
    const uint64_t* passed = &forward_[static_cast<size_t>((row * 2 + 1) * words_)];
    int32_t* next = &next_stop_[static_cast<size_t>(row * words_)];
    int32_t stop = words_;
    int32_t whole = words_;
    for (int32_t w = words_ - 1; w >= 0; --w) {
      if (passed[w] != ~uint64_t{0}) {
        stop = w;
      } else {
        whole = w;
      }
      next[w] = stop;
    }
    first_whole_[static_cast<size_t>(row)] = whole;
  }
}

void Simulation::clear_live() {
  const int32_t top = stale_ ? std::max(top_, live_top_) : top_;
  std::fill(live_.begin(), live_.begin() + std::max(top + 1, 0), uint64_t{0});
  top_ = -1;
  stale_ = false;
  cur_ = caching_ && plain_left_ == 0 ? StateCache::kEmpty : StateCache::kNone;
}

bool Simulation::cached_step(int row) {
  if (cur_ != StateCache::kNone) {
    const int32_t to = cache_.next(cur_, row);
    if (to != StateCache::kNone) {
      if (!stale_) live_top_ = top_;
      stale_ = true;
      cur_ = to >> 1;
      top_ = cache_.size(cur_) - 1;
      ++hits_;
      ++cached_steps_;
      return (to & 1) != 0;
    }
    if (stale_) {
      // Back from the cache to live_: the set cur_, and zeros above it.
      const int32_t n = cache_.size(cur_);
      std::copy_n(cache_.words(cur_), n, live_.begin());
      std::fill(live_.begin() + n, live_.begin() + std::max(live_top_ + 1, n), uint64_t{0});
      top_ = n - 1;
      stale_ = false;
    }
  }
  const bool accepted = step(row);
  if (!caching_) return accepted;
  if (plain_left_ > 0) {
    if (--plain_left_ == 0) cache_.clear();
    return accepted;
  }
  ++misses_;
  int32_t to = cache_.find_or_add(live_.data(), top_ + 1);
  if (to == StateCache::kNone) {
    cur_ = StateCache::kNone;
    cache_filled();
    if (plain_left_ > 0) return accepted;
    to = cache_.find_or_add(live_.data(), top_ + 1);
  } else if (cur_ != StateCache::kNone) {
    cache_.set_next(cur_, row, to, accepted);
  }
  cur_ = to;
  return accepted;
}

void Simulation::cache_filled() {
  ++fills_;
  if (hits_ >= misses_) {
    cache_.clear();
  } else {
    plain_left_ = hits_ + misses_;
  }
  hits_ = misses_ = 0;
}

bool Simulation::step(int row) {
  uint64_t* d = live_.data();
  const uint64_t* taken = &forward_[static_cast<size_t>(row * 2 * words_)];
  const StepWords s{d, taken, taken + words_, repeats_.data()};
  const int32_t accept = n_ / 64;
  d[0] |= 1;
  if (top_ < 0) top_ = 0;
  // Passing and taking in one sweep: a word's passes need the carry from
  // the word below, its moves the top bit of the moves below. The
  // accepting state is in the last word that can hold a thread, stepped
  // one word at a time.
  Carried c;
  int32_t w = step_words_ > 1 && top_ >= kVectorFrom
                  ? step_vectors(step_words_, s, top_, first_whole_[static_cast<size_t>(row)], c)
                  : 0;
  uint64_t at = 0;
  {
    // A copy the compiler keeps in registers: c, whose address
    // step_vectors took, would go through memory at every word, on the
    // path of the carry.
    Carried r = c;
    for (; w <= top_; ++w) at = step_word(s, w, r);
    c = r;
  }
  bool accepted = top_ == accept && ((at >> (n_ % 64)) & 1) != 0;
  int32_t top = top_;
  while (top >= 0 && d[top] == 0) --top;
  w = top_ + 1;
  if (c.carry != 0) {
    // The words above top_ hold no thread: the carry runs through those
    // that are all passing states and stops at the first that is not,
    // which takes it as step_word takes any.
    const int32_t stop = next_stop_[static_cast<size_t>(row * words_ + w)];
    if (stop > w && c.in != 0) {
      d[w] = c.in;
      top = w;
      c.in = 0;
    }
    w = stop;
    const uint64_t passed_at = step_word(s, w, c);
    if (d[w] != 0) top = w;
    accepted = accepted || (w == accept && ((passed_at >> (n_ % 64)) & 1) != 0);
    ++w;
  }
  if (c.in != 0) {
    // A one-byte state ends the word: the state after it exists.
    d[w] = c.in;
    top = w;
  }
  top_ = top;
  return accepted;
}

int32_t Simulation::leftmost_start(const uint8_t* text, int32_t len, int32_t from, int32_t end) {
  uint64_t* q = live_.data();
  int32_t top = -1;
  int32_t touched = 0;  // the highest word written
  int32_t start = -1;
  const int32_t first = n_ / 64;  // the first state, bit n_ % 64 of its word
  for (int32_t x = end; x >= from; --x) {
    const int row = x < len ? text[x] : kEndRow;
    const uint64_t* taken = &backward_[static_cast<size_t>(row * 2 * words_)];
    const uint64_t* passed = taken + words_;
    if (x == end) {
      q[0] = 1;  // the accepting state
      top = 0;
    } else {
      // From the states that reach end from x + 1: the one-byte states
      // before them that take the byte, the repetitions that hold it.
      uint64_t in = 0;
      int32_t t = -1;
      for (int32_t w = 0; w <= top; ++w) {
        const uint64_t v = q[w];
        const uint64_t y = (((v << 1) | in) & taken[w]) |
                           (v & repeats_backward_[static_cast<size_t>(w)] & ~passed[w]);
        in = v >> 63;
        q[w] = y;
        if (y != 0) t = w;
      }
      if (in != 0 && top + 1 < words_) {
        q[top + 1] = in & taken[top + 1];
        if (q[top + 1] != 0) t = top + 1;
      }
      top = t;
      if (top < 0) break;
    }
    // A row of passing states below a state that reaches end reaches it
    // too: the carry of each row's lowest bit plus the row fills the row.
    uint64_t carry = 0;
    uint64_t below = 0;
    int32_t t = top;
    for (int32_t w = 0; w < words_ && (w <= top || carry != 0 || below != 0); ++w) {
      const uint64_t p = passed[w];
      const uint64_t v = q[w];
      const uint64_t exits = v & ~p;
      const uint64_t at = (exits << 1) | below;
      below = exits >> 63;
      const uint64_t s = at + p;
      const uint64_t s2 = s + carry;
      carry = static_cast<uint64_t>(s < p) | static_cast<uint64_t>(s2 < s);
      q[w] = v | ((s2 ^ p) & p);
      if (q[w] != 0) t = std::max(t, w);
    }
    top = t;
    touched = std::max(touched, top);
    if (((q[first] >> (n_ % 64)) & 1) != 0) start = x;
  }
  std::fill(live_.begin(), live_.begin() + touched + 2, uint64_t{0});
  return start;
}

}  // namespace engine
