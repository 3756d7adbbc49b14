// SPDX-License-Identifier: MIT
// Which originals the index rules out. Within a stretch (a row of one-byte
// elements between repetitions) every position that no end of text can
// stand in for takes exactly one byte, and the next such position the
// byte right after it:
//
//   original "\-colour", text without "ou" or "oU" or "Ou" or "OU" side by
//   side: no occurrence, whatever else the text holds
//
// Case modes and negations are already folded into the element's sets. A
// repetition may take no byte or many, a class that the end of the text
// satisfies may take none, and an attempt that reaches an error code ends
// the program: none of them ever joins two positions into a byte pair.
// The test costs a bit per byte pair of a literal and at most kSetBudget
// members of byte sets per original.
#include "engine/text_index.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

bool TextIndex::prepare(const uint8_t* text, int32_t len) {
  if (known_ && (text != text_ || len != len_)) forget();
  if (!known_ && misses_ >= kMisses) build(text, len);
  if (known_) check(text, len);
  return known_;
}

void TextIndex::build(const uint8_t* text, int32_t len) {
  bits_ = store_.get();
  if (bits_ == nullptr) return;  // no room: every pair is searched
  bits_->fill(0);
  for (int32_t i = 0; i + 1 < len; ++i) add(text[i], text[i + 1]);
  known_ = true;
  moved(text, len);
}

void TextIndex::add_written(const uint8_t* out, int32_t from, int32_t to, bool has_next,
                            uint8_t next) {
  if (!known_) return;
  for (int32_t i = from > 0 ? from - 1 : 0; i + 1 < to; ++i) add(out[i], out[i + 1]);
  if (has_next && to > 0) add(out[to - 1], next);
}

bool TextIndex::meets(const ByteClass& first, const ByteClass& second, int32_t& budget) const {
  bool met = false;
  first.for_each([&](int a) {
    if (met || --budget < 0) {
      met = true;
      return;
    }
    const uint64_t* row = bits_->data() + a * 4;
    for (int w = 0; w < 4; ++w) met = met || (row[w] & second.word(w)) != 0;
  });
  return met;
}

bool TextIndex::may_match(const CompiledOriginal& original) const {
  using Op = CompiledOriginal::Op;
  int32_t budget = kSetBudget;
  // The set of the position before, when it takes one byte.
  bool before = false;
  ByteClass before_set{};
  int before_byte = -1;  // a literal's byte, else -1
  for (int32_t e = 0; e < original.nelements; ++e) {
    const CompiledOriginal::Element& el = original.elements[e];
    const Op op = CompiledOriginal::kind(el);
    if (op == Op::kLiteral) {
      const uint8_t* bytes = original.literals.data() + el.literal;
      if (before) {
        if (before_byte >= 0) {
          if (!has(static_cast<uint8_t>(before_byte), bytes[0])) return false;
        } else {
          ByteClass one{};
          one.add(bytes[0]);
          if (!meets(before_set, one, budget)) return false;
        }
      }
      for (int32_t k = 0; k + 1 < el.length; ++k) {
        if (!has(bytes[k], bytes[k + 1])) return false;
      }
      before = true;
      before_byte = bytes[el.length - 1];
    } else if (op == Op::kClass && !el.eot) {
      const ByteClass& set = original.classes[el.set];
      if (before) {
        ByteClass first{};
        if (before_byte >= 0) first.add(before_byte);
        if (!meets(before_byte >= 0 ? first : before_set, set, budget)) return false;
      }
      before = true;
      before_set = set;
      before_byte = -1;
    } else {
      before = false;
    }
  }
  return true;
}

bool TextIndex::covers(const TextIndex& other) const {
  if (!known_ || !other.known_) return false;
  for (size_t w = 0; w < bits_->size(); ++w) {
    if (((*other.bits_)[w] & ~(*bits_)[w]) != 0) return false;
  }
  return true;
}

void TextIndex::check([[maybe_unused]] const uint8_t* text, [[maybe_unused]] int32_t len) const {
#ifdef SUITE_CHECK_TEXT_INDEX
  TextIndex fresh;
  fresh.build(text, len);
  if (fresh.known() && !covers(fresh)) {
    std::fputs("text index: a byte pair of the text is missing\n", stderr);
    std::abort();
  }
#endif
}

}  // namespace engine
