// SPDX-License-Identifier: MIT
// The reference matcher, kept as plain as the scan it follows. It scans the text once from left to
// right and makes exactly one match attempt at each start position, the end of the text included:
//
//   text "abbbc", original "a\?b", substitution "X"
//   i=1: copy "a" provisionally; "a" matches, "\?b" takes "bbb": the
//        occurrence is 1..4, the copy is taken back and "X" appended
//   i=5: copy "c"; no match; the copy stays     -> new text "Xc"
//
// Within an attempt the end of the match only moves forward: a repetition
// keeps every character it took, so nothing is ever tried twice. Every
// byte appended to the new text is first tested against the limit.
#include "tests/reference/dosubs_reference.h"

#include <array>
#include <string>

#include "common/output.h"
#include "engine/fatal.h"

namespace reference {
namespace {

using engine::CompiledPair;
using engine::fatal;
using engine::fatali;
using engine::FoundRecord;
using engine::kNoCount;

// The flag of the end of the text in chrset.
constexpr int kEndOfText = 256;

// chrmap entries above the byte values: the "e" character, the "r"
// character, and a letter that "x" may make a capital.
constexpr int kMapE = 256;
constexpr int kMapR = 257;
constexpr int kMapX = 258;

bool is_small(int c) { return c >= 'a' && c <= 'z'; }
bool is_capital(int c) { return c >= 'A' && c <= 'Z'; }

// The members of the element being matched: one flag per byte value and
// one for the end of the text. All flags are clear between elements; an
// element of one or two members clears only those, a wider one the table.
class Chrset {
 public:
  void set(int index) {
    if (!flags_[index]) {
      flags_[index] = true;
      if (count_ < 2) members_[count_] = index;
      ++count_;
    }
  }
  void set_range(int first, int last) {
    for (int c = first; c <= last; ++c) set(c);
  }
  bool test(int index) const { return flags_[index]; }
  void clear() {
    if (count_ <= 2) {
      for (int n = 0; n < count_; ++n) flags_[members_[n]] = false;
    } else {
      flags_.fill(false);
    }
    count_ = 0;
  }

 private:
  std::array<bool, 257> flags_{};
  std::array<int, 2> members_{};
  int count_ = 0;
};

// The new text under construction, with the limit test before each byte.
class NewText {
 public:
  NewText(int32_t newsiz, uint8_t* newstr, int32_t& newlen)
      : newsiz_(newsiz), newstr_(newstr), newlen_(newlen) {
    newlen_ = 0;
  }
  void append(int c) {
    if (newlen_ + 1 > newsiz_) fatali("Out of storage.  Buffer size is ", newsiz_);
    newstr_[newlen_] = static_cast<uint8_t>(c);
    ++newlen_;
  }
  int32_t length() const { return newlen_; }
  void truncate(int32_t length) { newlen_ = length; }
  void replace_last(int c) { newstr_[newlen_ - 1] = static_cast<uint8_t>(c); }

 private:
  int32_t newsiz_;
  uint8_t* newstr_;
  int32_t& newlen_;
};

[[noreturn]] void program_error_code(uint8_t c, uint8_t code) {
  suite::write_out(std::to_string(c) + " " + std::to_string(code) + "\n");
  fatal("Program error in dosubs");
}

// Tries the original at start position i (1-based). On success returns
// true with j the last position taken (i - 1 for an empty occurrence).
bool match_at(const CompiledPair& pair, int32_t oldlen, const uint8_t* oldstr, int32_t i,
              Chrset& chrset, int32_t& j) {
  j = i - 1;
  bool ignore_case = false;
  bool negate = false;
  bool repeat = false;
  bool in_group = false;
  for (int32_t k = 1;; ++k) {
    if (k > pair.orgmax) return true;
    const uint8_t c = pair.orgstr[k - 1];
    bool group_end = false;
    if (c != 0) {
      chrset.set(c);
      if (ignore_case && is_small(c)) chrset.set(c - 32);
      if (ignore_case && is_capital(c)) chrset.set(c + 32);
    } else {
      const uint8_t code = pair.orgmod[k - 1];
      switch (code) {
        case 0:
          chrset.set(0);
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
        case '\'':
          chrset.set(39);
          chrset.set(34);
          break;
        case '_':
          chrset.set(32);
          chrset.set(9);
          break;
        case '+':
          chrset.set(32);
          chrset.set(9);
          chrset.set(13);
          chrset.set(10);
          break;
        case '5':
          chrset.set_range('0', '9');
          break;
        case '6':
          chrset.set('+');
          chrset.set('-');
          break;
        case 'a':
          chrset.set_range(0, 255);
          break;
        case 'l':
          chrset.set_range('a', 'z');
          if (ignore_case) chrset.set_range('A', 'Z');
          break;
        case 'u':
          chrset.set_range('A', 'Z');
          if (ignore_case) chrset.set_range('a', 'z');
          break;
        case ']':
          chrset.set(kEndOfText);
          break;
        default:
          program_error_code(c, code);
      }
    }
    // A member inside a group only adds to the group's set.
    if (in_group && !group_end) continue;

    bool success;
    if (repeat) {
      // Possessive: takes every character in a row, never the end of the
      // text, and always succeeds.
      while (j < oldlen && chrset.test(oldstr[j]) != negate) ++j;
      success = true;
    } else if (j < oldlen) {
      ++j;
      success = chrset.test(oldstr[j - 1]) != negate;
    } else {
      success = chrset.test(kEndOfText) != negate;
    }
    chrset.clear();
    negate = false;
    repeat = false;
    if (!success) return false;
  }
}

enum class Kind { kOrdinary, kMapping, kLocating };

Kind kind_of(const CompiledPair& pair) {
  if (pair.trnmax >= 0) return Kind::kOrdinary;
  switch (pair.trnstr[0]) {
    case 'e':
    case 'l':
    case 'r':
    case 'u':
    case 'x':
      return Kind::kMapping;
    case 'c':
    case 'f':
    case 's':
    case 'v':
    case '^':
      return Kind::kLocating;
    default:
      fatal("Program error in dosubs");
  }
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

// Appends the mapped occurrence i..j; true if it counts as changed.
bool map_occurrence(const CompiledPair& pair, Mapping& mapping, const uint8_t* oldstr, int32_t i,
                    int32_t j, NewText& out) {
  const int32_t n = -pair.trnmax;  // letter and arguments
  bool changed = false;
  for (int32_t p = i; p <= j; ++p) {
    const int c = oldstr[p - 1];
    const int entry = mapping.chrmap[c];
    if (entry < 256) {
      out.append(entry);
      if (entry != c) changed = true;
    } else if (entry == kMapX) {
      int capital = c;
      if (is_small(c)) {
        capital = c - 32;
        changed = true;
      }
      out.append(capital);
      // Only the first letter of the call is made a capital.
      mapping.set_letters(-1);
    } else if (entry == kMapR) {
      for (int32_t q = 3; q <= n; ++q) out.append(pair.trnstr[q - 1]);
      if (mapping.change_flag) changed = true;
    } else {  // kMapE: X followed by s becomes t
      out.append(c);
      const int32_t slen = n - 3;  // s is trnstr positions 3..n-1
      if (j - p >= slen) {
        bool follows = true;
        for (int32_t q = 0; q < slen && follows; ++q) {
          follows = oldstr[p + q] == pair.trnstr[2 + q];
        }
        if (follows) {
          out.replace_last(pair.trnstr[n - 1]);
          if (mapping.change_flag) changed = true;
          p += slen;
        }
      }
    }
  }
  return changed;
}

// Appends the ordinary substitution; true if it differs from i..j.
bool substitute(const CompiledPair& pair, const uint8_t* oldstr, int32_t i, int32_t j,
                NewText& out) {
  bool changed = pair.trnmax != j - i + 1;
  for (int32_t q = 0; q < pair.trnmax; ++q) {
    out.append(pair.trnstr[q]);
    if (!changed && pair.trnstr[q] != oldstr[i - 1 + q]) changed = true;
  }
  return changed;
}

}  // namespace

void dosubs(const CompiledPair& pair, int32_t newsiz, int32_t oldlen, const uint8_t* oldstr,
            int32_t& newlen, uint8_t* newstr, FoundRecord& found, int32_t& pchang) {
  const Kind kind = kind_of(pair);
  Mapping mapping;
  if (kind == Kind::kMapping) mapping.init(pair);
  Chrset chrset;
  found.nfound = 0;
  pchang = 0;
  NewText out(newsiz, newstr, newlen);

  for (int32_t i = 1; i <= oldlen + 1;) {
    const int32_t before = out.length();
    if (i <= oldlen) out.append(oldstr[i - 1]);  // provisional copy
    int32_t j;
    if (!match_at(pair, oldlen, oldstr, i, chrset, j)) {
      ++i;
      continue;
    }
    ++found.nfound;
    out.truncate(before);
    bool changed = false;
    if (kind == Kind::kOrdinary) {
      changed = substitute(pair, oldstr, i, j, out);
    } else if (kind == Kind::kMapping) {
      changed = map_occurrence(pair, mapping, oldstr, i, j, out);
    } else {
      found.fndbeg = i;
      found.fndend = j;
      if (found.nfound == -pair.trnmax) return;
    }
    if (changed) ++pchang;
    if (j >= i) {
      i = j + 1;
    } else {
      // An empty occurrence: the character at i follows the replacement.
      if (i <= oldlen) out.append(oldstr[i - 1]);
      ++i;
    }
  }
  if (kind == Kind::kLocating && (pair.trnmax != kNoCount || found.nfound == 0)) {
    found.fndbeg = oldlen + 1;
    found.fndend = oldlen;
  }
}

}  // namespace reference
