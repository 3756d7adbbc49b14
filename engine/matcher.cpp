// The compiled original. compile walks the positions once, exactly as an
// attempt would walk them, but collects each element's byte set instead of
// testing a text byte:
//
//   original "\-ab\=c\?\5"
//   -> class {a,A}, class {b,B}, literal "c", repeat {0..9}
//
// Negation is folded into the set (and into the end-of-text flag), a
// single byte that the end of the text does not satisfy becomes a literal,
// and neighbouring literals join into one run compared with memcmp.
//
// The search: as long as the original begins with elements that take one
// byte each, an attempt at start index p can succeed only if the byte at
// p + k is in the set of the k-th of them. next_candidate picks the offset
// whose set is rarest in ordinary text and looks for it with memchr (one
// byte), with up to three interleaved memchr scans (two or three bytes) or
// with a table. Start positions too close to the end for that offset to
// exist are all tried, the end of the text included.
#include "engine/matcher.h"

#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "common/output.h"
#include "engine/fatal.h"

namespace engine {
namespace {

// Prefix offsets considered for the search.
constexpr int32_t kMaxOffsets = 16;

bool is_small(int c) { return c >= 'a' && c <= 'z'; }
bool is_capital(int c) { return c >= 'A' && c <= 'Z'; }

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

}  // namespace

void ByteClass::add_range(int first, int last) {
  for (int c = first; c <= last; ++c) add(c);
}

void ByteClass::invert() {
  for (uint64_t& word : bits_) word = ~word;
}

int ByteClass::count() const {
  int n = 0;
  for (uint64_t word : bits_) n += std::popcount(word);
  return n;
}

int ByteClass::first() const {
  for (int w = 0; w < 4; ++w) {
    if (bits_[w] != 0) return w * 64 + std::countr_zero(bits_[w]);
  }
  return -1;
}

void Matcher::emit(ByteClass& set, bool eot, bool negate, bool repeat) {
  if (negate) {
    set.invert();
    eot = !eot;
  }
  if (repeat) {
    // Possessive: it never looks at the end-of-text flag.
    elements_[nelements_++] = {Op::kRepeat, false, 0, 0, nclasses_, 0};
    classes_[nclasses_++] = set;
  } else if (!eot && set.count() == 1) {
    const uint8_t b = static_cast<uint8_t>(set.first());
    if (nelements_ > 0 && elements_[nelements_ - 1].op == Op::kLiteral) {
      ++elements_[nelements_ - 1].length;
    } else {
      elements_[nelements_++] = {Op::kLiteral, false, 0, 0, nliterals_, 1};
    }
    literals_[nliterals_++] = b;
  } else {
    elements_[nelements_++] = {Op::kClass, eot, 0, 0, nclasses_, 0};
    classes_[nclasses_++] = set;
  }
  set.clear();
}

void Matcher::compile(const CompiledPair& pair) {
  nelements_ = nliterals_ = nclasses_ = 0;
  has_error_ = false;
  ByteClass set;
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
        case '\'':
          set.add(39);
          set.add(34);
          break;
        case '_':
          set.add(32);
          set.add(9);
          break;
        case '+':
          set.add(32);
          set.add(9);
          set.add(13);
          set.add(10);
          break;
        case '5':
          set.add_range('0', '9');
          break;
        case '6':
          set.add('+');
          set.add('-');
          break;
        case 'a':
          set.add_range(0, 255);
          break;
        case 'l':
          set.add_range('a', 'z');
          if (ignore_case) set.add_range('A', 'Z');
          break;
        case 'u':
          set.add_range('A', 'Z');
          if (ignore_case) set.add_range('a', 'z');
          break;
        case ']':
          eot = true;
          break;
        default:
          // An attempt that gets this far ends the program; nothing after
          // it is ever matched.
          elements_[nelements_++] = {Op::kError, false, c, code, 0, 0};
          has_error_ = true;
          plan_search();
          return;
      }
    }
    // A member inside a group only adds to the group's set.
    if (in_group && !group_end) continue;
    emit(set, eot, negate, repeat);
    eot = negate = repeat = false;
  }
  plan_search();
}

void Matcher::plan_search() {
  search_ = Search::kEvery;
  search_offset_ = 0;
  if (has_error_) return;
  // The byte sets of the leading one-byte elements, and the rarest.
  ByteClass best;
  int best_weight = 0;
  int32_t offset = 0;
  for (int32_t e = 0; e < nelements_ && offset < kMaxOffsets; ++e) {
    const Element& el = elements_[e];
    if (el.op != Op::kLiteral && el.op != Op::kClass) break;
    const int32_t width = el.op == Op::kLiteral ? el.length : 1;
    for (int32_t q = 0; q < width && offset < kMaxOffsets; ++q, ++offset) {
      ByteClass set;
      if (el.op == Op::kLiteral) {
        set.add(literals_[el.first + q]);
      } else {
        set = classes_[el.first];
      }
      int w = 0;
      set.for_each([&w](int b) { w += kWeight[b]; });
      if (search_ == Search::kEvery || w < best_weight) {
        search_ = Search::kTable;
        best = set;
        best_weight = w;
        search_offset_ = offset;
      }
    }
  }
  if (search_ == Search::kEvery) return;
  const int n = best.count();
  if (n <= 3) {
    search_ = n == 1 ? Search::kByte : Search::kFewBytes;
    nbytes_ = 0;
    best.for_each([this](int b) { bytes_[nbytes_++] = static_cast<uint8_t>(b); });
    next_at_.fill(-1);
  } else {
    table_.fill(false);
    best.for_each([this](int b) { table_[b] = true; });
  }
}

bool Matcher::match_at(const uint8_t* text, int32_t len, int32_t i, int32_t& end) const {
  int32_t pos = i;
  for (int32_t e = 0; e < nelements_; ++e) {
    const Element& el = elements_[e];
    switch (el.op) {
      case Op::kLiteral:
        if (len - pos < el.length ||
            std::memcmp(text + pos, &literals_[el.first], static_cast<size_t>(el.length)) != 0) {
          return false;
        }
        pos += el.length;
        break;
      case Op::kClass:
        if (pos < len) {
          if (!classes_[el.first].has(text[pos])) return false;
          ++pos;
        } else if (!el.eot) {
          return false;
        }
        break;
      case Op::kRepeat: {
        const ByteClass& set = classes_[el.first];
        while (pos < len && set.has(text[pos])) ++pos;
        break;
      }
      case Op::kError:
        suite::write_out(std::to_string(el.c) + " " + std::to_string(el.code) + "\n");
        fatal("Program error in dosubs");
    }
  }
  end = pos;
  return true;
}

int32_t Matcher::next_candidate(const uint8_t* text, int32_t len, int32_t i) {
  const int32_t k = search_offset_;
  // Near the end the offset lies beyond the text: every start is tried.
  if (search_ == Search::kEvery || i + k >= len) return i;
  const int32_t from = i + k;
  int32_t at = len;
  switch (search_) {
    case Search::kByte: {
      const void* p = std::memchr(text + from, bytes_[0], static_cast<size_t>(len - from));
      if (p != nullptr) at = static_cast<int32_t>(static_cast<const uint8_t*>(p) - text);
      break;
    }
    case Search::kFewBytes:
      for (int m = 0; m < nbytes_; ++m) {
        if (next_at_[m] < from) {
          const void* p = std::memchr(text + from, bytes_[m], static_cast<size_t>(len - from));
          next_at_[m] =
              p == nullptr ? len : static_cast<int32_t>(static_cast<const uint8_t*>(p) - text);
        }
        if (next_at_[m] < at) at = next_at_[m];
      }
      break;
    default:  // Search::kTable
      for (int32_t q = from; q < len; ++q) {
        if (table_[text[q]]) {
          at = q;
          break;
        }
      }
      break;
  }
  // No candidate before the end: the next starts to try are the last ones.
  return at - k;
}

}  // namespace engine
