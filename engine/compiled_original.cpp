// SPDX-License-Identifier: MIT
// compile walks the positions once, exactly as an attempt would walk them,
// but collects each element's byte set instead of testing a text byte:
//
//   original "\-ab\=c\?\5"
//   -> class {a,A}, class {b,B}, literal "c", repeat {0..9}
//
// Negation is folded into the set (and into the end-of-text flag), a
// single byte that the end of the text does not satisfy becomes a literal,
// and neighbouring literals join into one.
#include "engine/compiled_original.h"

#include "engine/language.h"

namespace engine {
namespace {

using Element = CompiledOriginal::Element;
using Op = CompiledOriginal::Op;

// An element of kind op with nothing else set: one byte, no stretch.
Element element(Op op) {
  return {.op = op,
          .eot = false,
          .one_stop = false,
          .stop_byte = 0,
          .literal = 0,
          .length = 0,
          .stretch = -1};
}

}  // namespace

void CompiledOriginal::emit(ByteClass& set, bool eot, bool negate, bool repeat) {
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
    Element& el = elements[nelements++] = element(Op::kRepeat);
    el.one_stop = one_stop;
    el.stop_byte = stop;
    el.set = nclasses;
    classes[nclasses++] = set;
  } else if (!eot && set.count() == 1) {
    const uint8_t b = static_cast<uint8_t>(set.first());
    if (nelements > 0 && elements[nelements - 1].op == Op::kLiteral) {
      ++elements[nelements - 1].length;
    } else {
      Element& el = elements[nelements++] = element(Op::kLiteral);
      el.literal = nliterals;
      el.length = 1;
    }
    literals[nliterals++] = b;
  } else {
    Element& el = elements[nelements++] = element(Op::kClass);
    el.eot = eot;
    el.set = nclasses;
    classes[nclasses++] = set;
  }
  set.clear();
}

void CompiledOriginal::compile(const CompiledPair& pair) {
  nelements = nliterals = nclasses = 0;
  has_error = false;
  ByteClass set{};
  bool eot = false;
  bool ignore_case = false;
  bool negate = false;
  bool repeat = false;
  bool in_group = false;
  for (int32_t k = 0; k < pair.orgmax && !has_error; ++k) {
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
          elements[nelements++] = element(Op::kError);
          has_error = true;
          error_char = c;
          error_code = code;
          continue;
      }
    }
    // A member inside a group only adds to the group's set.
    if (in_group && !group_end) continue;
    emit(set, eot, negate, repeat);
    eot = negate = repeat = false;
  }
  find_stretches();
}

void CompiledOriginal::find_stretches() {
  nstretches = 0;
  stretch_words = 0;
  bool repeated = false;  // a repetition came before e
  for (int32_t e = 0; e < nelements;) {
    const Op op = elements[e].op;
    if (op != Op::kLiteral && op != Op::kClass) {
      repeated = repeated || op == Op::kRepeat;
      ++e;
      continue;
    }
    int32_t last = e;
    int32_t width = 0;
    int32_t need = 0;
    for (; last < nelements; ++last) {
      const Element& el = elements[last];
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
      elements[e].stretch = nstretches;
      Stretch& st = stretches[nstretches++];
      st = {e, last,        width, need, words,    stretch_words * kStreamRows,
            0, ByteClass{}, -1,    0,    !repeated};
      stretch_words += words;
      // Its byte that the fewest text bytes fit, the last of those: an
      // attempt looks at that one first.
      int fewest = 256 + 1;
      for (int32_t k = 0, f = e; f < last; ++f) {
        const Element& el = elements[f];
        const int n = el.op == Op::kLiteral ? 1 : classes[el.set].count();
        if (n <= fewest) {
          fewest = n;
          st.rare = k + (el.op == Op::kLiteral ? el.length - 1 : 0);
          st.rare_set.clear();
          if (el.op == Op::kLiteral) {
            st.rare_set.add(literals[el.literal + el.length - 1]);
          } else {
            st.rare_set = classes[el.set];
          }
        }
        if (el.op == Op::kLiteral && el.length >= kLongStretch &&
            (st.needle < 0 || el.length > elements[st.needle].length)) {
          st.needle = f;
          st.needle_at = k;
        }
        k += el.op == Op::kLiteral ? el.length : 1;
      }
      elements[e].op = Op::kStretch;
    }
    e = last;
  }
}

int32_t CompiledOriginal::min_length() const {
  int32_t n = 0;
  for (int32_t e = 0; e < nelements; ++e) {
    const Op k = kind(elements[e]);
    if (k == Op::kLiteral) n += elements[e].length;
    if (k == Op::kClass && !elements[e].eot) ++n;
  }
  return n;
}

bool CompiledOriginal::one_byte_set(int32_t e, int32_t k, ByteClass& set, bool* eot) const {
  for (; e < nelements; ++e) {
    const Element& el = elements[e];
    const Op op = kind(el);
    if (op == Op::kLiteral) {
      if (k < el.length) {
        set.clear();
        set.add(literals[el.literal + k]);
        if (eot != nullptr) *eot = false;
        return true;
      }
      k -= el.length;
    } else if (op == Op::kClass) {
      if (k == 0) {
        set = classes[el.set];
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

}  // namespace engine
