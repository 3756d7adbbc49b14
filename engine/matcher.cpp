// SPDX-License-Identifier: MIT
// Worst case. A pair's search over a text of n bytes costs
//
//   O(n * (S / 64 + 130))
//
// where S counts the original's states: a byte for each byte a one-byte
// element takes, one for each repetition. Two searches share the work:
// attempts, one start at a time, and the simulation (engine/simulation.h),
// which follows all attempts at once in O(n * S / 64).
// - Attempts cost O(n * (E + R + W / 64)), where E counts the elements
//   outside long stretches (a stretch is a run of one-byte elements between
//   repetitions; a long one takes at least 64 bytes), R the repetitions
//   and W the bytes of the long stretches. A short stretch holds at most
//   63 elements, so E + R <= 65 * (R + 1): with at most one repetition an
//   attempt costs at most 130 steps besides its long stretches, whatever
//   the text.
// - An original of more than 8 elements with two repetitions or more
//   counts the repetitions its attempts reach and the bytes their runs
//   take (a byte a quarter of a repetition); once that passes kSwitch
//   times its words of states for each byte searched, the simulation takes
//   the search over for the rest of the text. An attempt reaches at most
//   64 elements outside long stretches for each repetition it reaches, and
//   64 more, so the attempts cost at most O(n * (S / 64 + 1)) besides the
//   last one. Attempts at shorter originals reach at most 8 elements, and
//   each of their repetitions walks a byte at most once (below).
// Attempts stay cheap on their own because repetition never gives a byte
// back: each attempt is one walk, and where each element starts only grows
// with the attempt's start.
// - At most n + 1 attempts are made, and an attempt spends O(1) on each
//   element it reaches outside long stretches.
// - A repetition's run is walked once: an attempt that reaches it inside
//   the run an earlier attempt walked takes that run's end; any other walk
//   starts past it. So each repetition walks each byte at most once.
// - A long stretch is tested byte by byte until that has cost 4 * (n + its
//   width) tests; from then on it is followed through the text once for all
//   starts at a time, a word of 64 of its bytes per text byte (Shift-And).
// And when an attempt stops a run where an earlier one stopped it, the rest
// goes as it went then, so it takes that outcome at once. What the memos
// cannot share is an original with many repetitions that every attempt
// reaches at places no earlier attempt reached, as "a\?b" 1000 times then
// "c" on a text of "a" only: each attempt walks 2000 elements. There the
// simulation takes over after a handful of attempts.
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
#include "engine/scan.h"

namespace engine {
namespace {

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
          plan_simulation();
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
  plan_simulation();
}

void Matcher::plan_simulation() {
  known_start_ = -1;
  walked_ = 0;
  simulates_ = false;
  int32_t repeats = 0;
  states_ = 0;
  for (int32_t e = 0; e < nelements_; ++e) {
    const Element& el = elements_[e];
    if (el.op == Op::kRepeat) ++repeats;
    states_ += el.length > 0 ? el.length : 1;
  }
  // Attempts at originals of at most 8 elements stay cheap without it.
  may_simulate_ = !has_error_ && ((repeats >= kManyRepeats && remembers_) || simulate_all_);
  switch_rate_ = kSwitch * kVisit * (int64_t{states_} / 64 + 1);
}

void Matcher::start_simulation() {
  simulates_ = true;
  ++simulations_;
  simulation_.begin(states_);
  for (int32_t e = 0; e < nelements_; ++e) {
    const Element& el = elements_[e];
    if (el.op == Op::kRepeat) {
      simulation_.add_repeat(classes_[el.first]);
    } else if (el.length > 0) {  // a literal, or a stretch that begins with one
      for (int32_t k = 0; k < el.length; ++k) simulation_.add_literal(literals_[el.first + k]);
    } else {
      simulation_.add_byte(classes_[el.first], el.eot);
    }
  }
  simulation_.finish();
  // Attempts take what the simulation finds, at no cost to the others.
  if (nelements_ > 0) elements_[0].op = Op::kKnown;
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
      const bool skips = e == plan_.skip_repeat && pos == i + plan_.skip_width;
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
      // Starts up to pos - plan_.skip_width would reach this same pos.
      if (skips) resume = std::max(resume, pos - plan_.skip_width + 1);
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
    } else if (el.op == Op::kKnown) {
      return known_at(text, len, i, end);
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
  // What the attempt cost: the repetitions it went through and their runs.
  int64_t walked = kVisit * nvisited;
  for (int32_t v = 0; v < nvisited; ++v) {
    RunMemo& memo = memo_[visited_[v]];
    walked += memo.stop - memo.from;
    memo.seen = memo.stop;
    memo.result = result;
  }
  walked_ += walked;
}

int32_t Matcher::next_candidate(const uint8_t* text, int32_t len, int32_t i) {
  // Once the attempts have reached more repetitions than following them
  // all at once would have cost, they are followed all at once.
  if (!may_simulate_) return first_candidate(text, len, i);
  if (!simulates_ && walked_ <= switch_rate_ * (int64_t{i} + kSwitchFloor) && !simulate_all_) {
    return first_candidate(text, len, i);
  }
  return simulated_candidate(text, len, i);
}

// Kept out of next_candidate, whose every call would pay for its
// registers.
[[gnu::noinline]] int32_t Matcher::simulated_candidate(const uint8_t* text, int32_t len,
                                                       int32_t i) {
  if (!simulates_) start_simulation();
  find_known(text, len, i);
  if (known_end_ < 0) known_start_ = len;
  return known_start_;
}

void Matcher::find_known(const uint8_t* text, int32_t len, int32_t i) const {
  known_end_ =
      simulation_.first_end(text, len, i, [&](int32_t p) { return first_candidate(text, len, p); });
  // The leftmost start that succeeds ends first; an empty occurrence at i
  // needs no walk back.
  if (known_end_ >= 0) {
    known_start_ = known_end_ == i ? i : simulation_.leftmost_start(text, len, i, known_end_);
  }
}

[[gnu::noinline]] bool Matcher::known_at(const uint8_t* text, int32_t len, int32_t i,
                                         int32_t& end) const {
  // Not where next_candidate stopped: the first start from i on that
  // succeeds.
  if (i != known_start_) find_known(text, len, i);
  known_start_ = known_end_ < 0 ? len + 1 : known_start_;
  const bool found = known_start_ == i;
  // On failure, every start before the next one that succeeds fails too.
  end = found ? known_end_ : known_start_;
  known_start_ = -1;
  return found;
}

int32_t Matcher::first_candidate(const uint8_t* text, int32_t len, int32_t i) const {
  const int32_t limit = len - plan_.reach;
  if (plan_.search == Search::kEvery || i >= limit) return i;
  int32_t p =
      plan_.search == Search::kByte ? scan_byte(text, len, i, limit) : scan(text, len, i, limit);
  if (plan_.transition && p < limit) {
    // Back to the start of the run, and to the start whose one-byte
    // elements end there: no start before it can succeed.
    const ByteClass& run = classes_[elements_[plan_.skip_repeat].first];
    while (p > i && run.has(text[p - 1])) --p;
    p = std::max(i, p - std::max(plan_.skip_width - 1, 0));
  }
  return p;
}

int32_t Matcher::scan_byte(const uint8_t* text, int32_t len, int32_t i, int32_t limit) const {
  for (int32_t from = i + plan_.offset; from < limit + plan_.offset;) {
    const void* found =
        std::memchr(text + from, plan_.byte, static_cast<size_t>(limit + plan_.offset - from));
    if (found == nullptr) break;
    const int32_t at = static_cast<int32_t>(static_cast<const uint8_t*>(found) - text);
    if (plan_.passes(text, len, at - plan_.offset)) return at - plan_.offset;
    from = at + 1;
  }
  return limit;
}

}  // namespace engine
