// SPDX-License-Identifier: MIT
// Worst case: preparing costs O(m) comparisons for a needle of m bytes;
// a search from place f that answers q costs at most 2 (q + m - f)
// comparisons, or 2 (len - f) when there is no occurrence.
//
// The method (Crochemore and Perrin's Two-Way). The needle x is cut into
// u v at its critical factorisation: the cut, taken from the greater of
// the maximal suffixes by the byte order and by its reverse, where the
// shortest repetition that fits around the cut is as long as the whole
// needle's period p. At place j of the text, v is compared from its left,
// then, if all of v fits, u from its right:
//
//   - a mismatch at v's byte i shifts j by i - |u| + 1: no occurrence
//     starts before, since a repetition around the cut would be shorter
//     than p;
//   - when all of x fits, or u does not, the shift is p when u is a
//     suffix of x's first p bytes (the needle is periodic: then the bytes
//     x[0..m-p-1] are known to fit at the new place, the memory, and are
//     not compared again), else max(|u|, |v|) + 1.
//
// Each comparison that fits moves the right end of what is known to fit
// forward, and each that does not moves j forward, so the comparisons
// number at most twice the bytes passed.
//
//   needle "abab" (periodic, p = 2), text "xababab": at 1 "abab" fits
//   (an occurrence), the shift is 2 with "ab" known to fit; at 3 only "ab"
//   is compared: the second occurrence.
#include "engine/two_way.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// The maximal suffix of x[0..m-1] by the byte order (or its reverse): the
// place before it (-1 for the whole), with p its period.
int32_t maximal_suffix(const uint8_t* x, int32_t m, bool reversed, int32_t& p) {
  // Bound: each round moves j + k forward or moves ms forward past j,
  // so at most 2m rounds.
  int32_t ms = -1;
  int32_t j = 0;
  int32_t k = 1;
  p = 1;
  while (j + k < m) {
    const uint8_t a = x[j + k];
    const uint8_t b = x[ms + k];
    if (reversed ? a > b : a < b) {
      j += k;
      k = 1;
      p = j - ms;
    } else if (a == b) {
      if (k != p) {
        ++k;
      } else {
        j += p;
        k = 1;
      }
    } else {
      ms = j;
      j = ms + 1;
      k = p = 1;
    }
  }
  return ms;
}

}  // namespace

void TwoWay::prepare(const uint8_t* needle, int32_t m) {
  needle_ = needle;
  m_ = m;
  int32_t p = 1;
  int32_t q = 1;
  const int32_t forward = maximal_suffix(needle, m, false, p);
  const int32_t backward = maximal_suffix(needle, m, true, q);
  split_ = std::max(forward, backward);
  period_ = forward > backward ? p : q;
  periodic_ = std::memcmp(needle, needle + period_, static_cast<size_t>(split_ + 1)) == 0;
  if (!periodic_) period_ = std::max(split_ + 1, m - split_ - 1) + 1;
  from_ = found_ = len_ = -1;
  at_ = 0;
  memory_ = -1;
}

int32_t TwoWay::next(const uint8_t* text, int32_t len) {
  // Bound: as in the opening comment, at most twice the bytes from at_ to
  // the occurrence's end (or to len) are compared.
  const uint8_t* x = needle_;
  while (at_ <= len - m_) {
    const uint8_t* y = text + at_;
    int32_t i = std::max(split_, memory_) + 1;
    while (i < m_ && x[i] == y[i]) ++i;
    if (i < m_) {
      at_ += i - split_;
      memory_ = -1;
      continue;
    }
    i = split_;
    while (i > memory_ && x[i] == y[i]) --i;
    const bool found = i <= memory_;
    const int32_t q = at_;
    at_ += period_;
    memory_ = periodic_ ? m_ - period_ - 1 : -1;
    if (found) return q;
  }
  return -1;
}

int32_t TwoWay::find(const uint8_t* text, int32_t len, int32_t from) {
  if (len == len_ && from >= from_ && from_ >= 0) {
    // No occurrence lies in [from_, found_), and none at all from from_
    // on when found_ < 0.
    if (found_ < 0 || from <= found_) return found_;
    if (from < found_ + m_) {
      // Inside the last occurrence: what the search knows still holds.
      from_ = from;
      do {
        found_ = next(text, len);
      } while (found_ >= 0 && found_ < from);
      return found_;
    }
  }
  // Past the last occurrence nothing was read: start afresh.
  len_ = len;
  from_ = from;
  at_ = from;
  memory_ = -1;
  found_ = next(text, len);
  return found_;
}

}  // namespace engine
