// SPDX-License-Identifier: MIT
// The Two-Way search for one fixed string of bytes (the needle) in a text:
// linear in the text and the needle, with a few words of state, whatever
// the needle's periods. The attempts look up the needle of a long stretch
// with it (engine/attempts.h); engine/two_way.cpp gives the method.
#pragma once

#include <cstdint>

namespace engine {

class TwoWay {
 public:
  // Prepares the search for needle[0..m-1] (m >= 1), which must stay as
  // it is while the search is used: finds its critical factorisation and
  // its period, in O(m). Forgets every earlier search.
  void prepare(const uint8_t* needle, int32_t m);

  // The first place q >= from at which the needle lies inside
  // text[0..len-1], -1 when there is none. Asked with rising from, the
  // searches share their work: a from up to the last answer is answered at
  // once, one inside the last occurrence found goes on from where that
  // search stopped, with what it knows (the bytes from there on must not
  // have changed in between); any other starts afresh. A row of searches
  // with rising from thus reads each byte of the text a bounded number of
  // times: a fresh start reads nothing the earlier searches read.
  int32_t find(const uint8_t* text, int32_t len, int32_t from);

 private:
  // Goes on from at_ with memory_ to the next occurrence, or -1.
  int32_t next(const uint8_t* text, int32_t len);

  const uint8_t* needle_ = nullptr;
  int32_t m_ = 0;
  // The needle is u v with u = needle[0..split_], the critical
  // factorisation; period_ is its period when periodic_, else the shift
  // after an occurrence.
  int32_t split_ = -1;
  int32_t period_ = 1;
  bool periodic_ = false;
  // Where the search goes on: the next place to try, and how many of the
  // needle's first bytes are known to fit there (less one), as Two-Way
  // keeps it for a periodic needle.
  int32_t at_ = 0;
  int32_t memory_ = -1;
  // The last search: from which place, its answer, and the text length.
  int32_t from_ = -1;
  int32_t found_ = -1;
  int32_t len_ = -1;
};

}  // namespace engine
