// SPDX-License-Identifier: MIT
// The matcher and replacer. The scan makes one attempt per start position,
// the end of the text included, and the first start that matches wins:
//
//   text "abbbc", original "a\?b", substitution "X"
//   start 1: "a" matches, "\?b" takes "bbb": the occurrence is 1..4 and
//            "X" replaces it
//   start 5: "c" does not match and is kept           -> new text "Xc"
//
// The original is compiled once per call (engine/matcher.h), start
// positions where it cannot begin are skipped, and the unmatched stretches
// between occurrences are copied in bulk. The new text is written only once
// an occurrence is found: a pair that finds nothing leaves the text where
// it is.
//
// A pair whose replacements are never longer than what they replace, such
// as "colour" -> "color" or "\-kvx" -> "\x", writes the new text over the
// old one: the write position never passes the scan, so every byte still
// to be matched is as it was. Where the two lengths are equal, only the
// replaced bytes are written.
//
// Once pairs have found nothing a few times in a row, the run keeps an
// index of the byte pairs the text holds (engine/text_index.h): a pair
// whose original needs two adjacent bytes that never stand side by side
// in the text is not searched, and ends as the search that finds nothing
// would. Each replacement adds the byte pairs it writes to the index.
//
// The limit newsiz is kept as a byte-by-byte copy would keep it: each
// unmatched byte counts, and so does the provisional copy of the byte at a
// start position that then matches. An occurrence replaced by nothing can
// thus end the program although the finished text would have fitted.
#include "engine/dosubs.h"

#include <array>
#include <cstring>

#include "engine/fatal.h"
#include "engine/language.h"
#include "engine/matcher.h"
#include "engine/pair_observer.h"
#include "engine/text_index.h"

namespace engine {
namespace {

// chrmap entries above the byte values: the "e" character, the "r"
// character, and a letter that "x" may make a capital.
constexpr int kMapE = 256;
constexpr int kMapR = 257;
constexpr int kMapX = 258;

// The new text under construction. Its length counts every byte that a
// byte-by-byte copy would have appended; the bytes are stored only when
// writing is on. Written over the old text, a stretch of it that is copied
// may have to move down, or may already be where it belongs.
class NewText {
 public:
  NewText(int32_t newsiz, uint8_t* newstr) : newsiz_(newsiz), newstr_(newstr) {}

  // Ends the program unless n more bytes fit.
  void reserve(int64_t n) const {
    if (length_ + n > newsiz_) fatali("Out of storage.  Buffer size is ", newsiz_);
  }
  void copy(const uint8_t* from, int32_t n) {
    reserve(n);
    uint8_t* to = newstr_ + length_;
    if (writing_ && n > 0 && to != from) std::memmove(to, from, static_cast<size_t>(n));
    length_ += n;
  }
  void put(int c) {
    reserve(1);
    newstr_[length_++] = static_cast<uint8_t>(c);
  }
  void replace_last(int c) { newstr_[length_ - 1] = static_cast<uint8_t>(c); }
  void start_writing() { writing_ = true; }
  int32_t length() const { return length_; }
  const uint8_t* bytes() const { return newstr_; }

 private:
  int32_t newsiz_;
  uint8_t* newstr_;
  int32_t length_ = 0;
  bool writing_ = false;
};

enum class Kind { kOrdinary, kMapping, kLocating };

Kind kind_of(const CompiledPair& pair) {
  if (pair.trnmax >= 0) return Kind::kOrdinary;
  if (is_letter_of(kMapping, pair.trnstr[0])) return Kind::kMapping;
  if (is_letter_of(kTrnspn, pair.trnstr[0])) return Kind::kLocating;
  fatal_dosubs();
}

// The character table of the mapping kind and its change flag.
struct Mapping {
  std::array<int, 256> chrmap;
  bool change_flag = false;

  // Every byte maps to itself until init builds the table of a mapping pair.
  Mapping() {
    for (int c = 0; c < 256; ++c) chrmap[c] = c;
  }

  void init(const CompiledPair& pair) {
    const uint8_t letter = pair.trnstr[0];
    if (letter == 'u') {
      for (int c = 'a'; c <= 'z'; ++c) chrmap[c] = c - 32;
    } else if (letter == 'l') {
      for (int c = 'A'; c <= 'Z'; ++c) chrmap[c] = c + 32;
    } else if (letter == 'x') {
      set_letters(kMapX);
    } else {
      chrmap[pair.trnstr[1]] = letter == 'e' ? kMapE : kMapR;
      // "\eXX" and "\rXX" put back what was there.
      change_flag = !(pair.trnmax == -3 && pair.trnstr[1] == pair.trnstr[2]);
    }
  }

  // Every letter maps to value, or with value < 0 to itself.
  void set_letters(int value) {
    for (int c = 'A'; c <= 'Z'; ++c) chrmap[c] = value < 0 ? c : value;
    for (int c = 'a'; c <= 'z'; ++c) chrmap[c] = value < 0 ? c : value;
  }
};

// Appends the mapped occurrence oldstr[i..end); true if it counts as
// changed.
[[gnu::always_inline]] inline bool map_occurrence(const CompiledPair& pair, Mapping& mapping,
                                                  const uint8_t* oldstr, int32_t i, int32_t end,
                                                  NewText& out) {
  const int32_t n = -pair.trnmax;  // letter and arguments
  bool changed = false;
  for (int32_t p = i; p < end; ++p) {
    const int c = oldstr[p];
    const int entry = mapping.chrmap[c];
    if (entry < 256) {
      out.put(entry);
      if (entry != c) changed = true;
    } else if (entry == kMapX) {
      int capital = c;
      if (is_small(c)) {
        capital = c - 32;
        changed = true;
      }
      out.put(capital);
      // Only the first letter of the call is made a capital.
      mapping.set_letters(-1);
    } else if (entry == kMapR) {
      if (n > 2) out.copy(pair.trnstr + 2, n - 2);
      if (mapping.change_flag) changed = true;
    } else {  // kMapE: X followed by s becomes t
      out.put(c);
      const int32_t slen = n - 3;  // s is trnstr[2..n-2], t is trnstr[n-1]
      if (end - 1 - p >= slen && (slen <= 0 || std::memcmp(oldstr + p + 1, pair.trnstr + 2,
                                                           static_cast<size_t>(slen)) == 0)) {
        out.replace_last(pair.trnstr[n - 1]);
        if (mapping.change_flag) changed = true;
        p += slen;
      }
    }
  }
  return changed;
}

// Appends the ordinary substitution; true if it differs from
// oldstr[i..end), which it is compared with before it may overwrite it.
bool substitute(const CompiledPair& pair, const uint8_t* oldstr, int32_t i, int32_t end,
                NewText& out) {
  const bool changed = pair.trnmax != end - i ||
                       (pair.trnmax > 0 && std::memcmp(pair.trnstr, oldstr + i,
                                                       static_cast<size_t>(pair.trnmax)) != 0);
  out.copy(pair.trnstr, pair.trnmax);
  return changed;
}

// True when no occurrence can be replaced by more bytes than it takes, so
// that the new text can be written over the old one.
bool never_longer(const CompiledPair& pair, Kind kind, const Matcher& matcher) {
  if (kind == Kind::kOrdinary) return pair.trnmax <= matcher.min_length();
  switch (pair.trnstr[0]) {
    case 'r':  // each mapped byte becomes the bytes that follow it in the special
      return -pair.trnmax - 2 <= 1;
    default:  // "e" keeps or shortens, "l", "u" and "x" keep the length
      return true;
  }
}

// The scan of dosubs. With kIndexed, index is known for the old text: it
// may rule the pair out, and it follows the replacements. Without, the
// scan pays nothing for it. With kObserved, observer is told where each
// occurrence went; without, nothing is asked per occurrence.
template <bool kIndexed, bool kObserved>
Applied apply(MatcherTables& tables, const CompiledPair& pair, int32_t newsiz, int32_t oldlen,
              uint8_t* oldstr, int32_t& newlen, uint8_t* newstr, FoundRecord& found,
              int32_t& pchang, TextIndex* index, PairObserver* observer) {
  const Kind kind = kind_of(pair);
  Mapping mapping;
  if (kind == Kind::kMapping) mapping.init(pair);
  // The tables hold the longest original the programs compile.
  if (pair.orgmax > Matcher::kMaxPositions) fatal_dosubs();
  Matcher& matcher = tables.get();
  matcher.compile_original(pair);
  found.nfound = 0;
  pchang = 0;
  // Where an attempt can end the program, every start is tried in order,
  // each after the byte before it would have been copied.
  const bool every = matcher.has_error();
  // Written over the old text, the new one always fits where the old one
  // did: it can never run out of storage and never ends the program half
  // written.
  const bool in_place =
      kind != Kind::kLocating && !every && oldlen <= newsiz && never_longer(pair, kind, matcher);
  NewText out(newsiz, in_place ? oldstr : newstr);
  // A pair that the index rules out finds nothing as its search would,
  // and ends the same way; an attempt that can end the program is made.
  const bool ruled_out = kIndexed && !every && !index->may_match(matcher.original());
  if (!ruled_out) matcher.plan(oldstr, oldlen);
  // Unmatched bytes from index pending on are not yet in the new text.
  int32_t pending = 0;
  for (int32_t i = ruled_out ? oldlen + 1 : 0; i <= oldlen;) {
    const int32_t start = every ? i : matcher.next_candidate(oldstr, oldlen, i);
    if (every) out.reserve(int64_t{start} - pending + (start < oldlen ? 1 : 0));
    int32_t end;
    if (!matcher.match_at(oldstr, oldlen, start, end)) {
      i = end;
      continue;
    }
    ++found.nfound;
    // The unmatched stretch and the provisional copy of the byte at start.
    out.reserve(int64_t{start} - pending + (start < oldlen ? 1 : 0));
    bool changed = false;
    if (kind == Kind::kLocating) {
      out.copy(oldstr + pending, start - pending);
      found.fndbeg = start + 1;
      found.fndend = end;
      if (found.nfound == -pair.trnmax) return Applied::kUnchanged;
    } else {
      out.start_writing();
      out.copy(oldstr + pending, start - pending);
      [[maybe_unused]] const int32_t from = out.length();
      if (kind == Kind::kOrdinary) {
        changed = substitute(pair, oldstr, start, end, out);
      } else {
        changed = map_occurrence(pair, mapping, oldstr, start, end, out);
      }
      // The byte after the occurrence is still in the old text: the new
      // one is written over it only from the next occurrence on.
      if constexpr (kIndexed) {
        index->add_written(out.bytes(), from, out.length(), end < oldlen,
                           end < oldlen ? oldstr[end] : 0);
      }
      if constexpr (kObserved) observer->occurrence(from, out.length(), changed);
    }
    if (changed) ++pchang;
    if (end > start) {
      i = pending = end;
    } else {
      // An empty occurrence: the byte at start follows the replacement.
      pending = start;
      i = start + 1;
    }
  }
  out.copy(oldstr + pending, oldlen - pending);
  if (kind == Kind::kLocating) {
    if (pair.trnmax != kNoCount || found.nfound == 0) {
      found.fndbeg = oldlen + 1;
      found.fndend = oldlen;
    }
    return Applied::kUnchanged;
  }
  if (found.nfound == 0) return Applied::kUnchanged;
  newlen = out.length();
  return in_place ? Applied::kInPlace : Applied::kNewText;
}

}  // namespace

MatcherTables::MatcherTables() = default;
MatcherTables::~MatcherTables() = default;

Matcher& MatcherTables::get() {
  Matcher* m = store_.get();
  if (m == nullptr) fatal_memory(sizeof(Matcher));
  return *m;
}

Applied dosubs(MatcherTables& tables, const CompiledPair& pair, int32_t newsiz, int32_t oldlen,
               uint8_t* oldstr, int32_t& newlen, uint8_t* newstr, FoundRecord& found,
               int32_t& pchang, TextIndex* index, PairObserver* observer) {
  const bool indexed = index != nullptr && index->prepare(oldstr, oldlen);
  const Applied applied =
      observer != nullptr
          ? (indexed ? apply<true, true>(tables, pair, newsiz, oldlen, oldstr, newlen, newstr,
                                         found, pchang, index, observer)
                     : apply<false, true>(tables, pair, newsiz, oldlen, oldstr, newlen, newstr,
                                          found, pchang, index, observer))
          : (indexed ? apply<true, false>(tables, pair, newsiz, oldlen, oldstr, newlen, newstr,
                                          found, pchang, index, observer)
                     : apply<false, false>(tables, pair, newsiz, oldlen, oldstr, newlen, newstr,
                                           found, pchang, index, observer));
  if (index != nullptr) {
    if (found.nfound == 0) {
      index->found_nothing();
    } else {
      index->found_something();
    }
    if (applied == Applied::kNewText) index->moved(newstr, newlen);
    if (applied == Applied::kInPlace) index->moved(oldstr, newlen);
  }
  return applied;
}

}  // namespace engine
