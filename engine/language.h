// SPDX-License-Identifier: MIT
// The pattern language's codes and letters, named once for the pair
// compiler (getsub), the driver (dopair), the replacer (dosubs) and the
// matcher: which codes stand for one position, the specials of both lines,
// and the byte set of each class code.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/byte_class.h"

namespace engine {

// Codes that stand for one position; NUL is a plain character.
inline constexpr std::string_view kScms("\0'_+56alu]", 10);
inline constexpr std::string_view kOrgspc = "mrx";     // original specials that stand alone
inline constexpr std::string_view kOrgspn = "d";       // original special with a count
inline constexpr std::string_view kNotran = "drx";     // original specials without a substitution
inline constexpr std::string_view kTrnspc = "elmrux";  // substitution specials without a count
inline constexpr std::string_view kTrnspn = "cfsv^";   // substitution specials with a count
// The substitution specials that rework each occurrence byte by byte
// ("m" never reaches the replacer: the driver has put the memory in).
inline constexpr std::string_view kMapping = "elrux";

inline bool is_letter_of(std::string_view letters, uint8_t c) {
  return letters.find(static_cast<char>(c)) != letters.npos;
}

constexpr bool is_small(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_capital(int c) { return c >= 'A' && c <= 'Z'; }

// Adds the bytes that the one-position class code takes to set, in the
// given case mode; false, adding nothing, for a code that is no class.
// The end-of-text code "]" takes no byte and is no class here.
inline bool add_class(uint8_t code, bool ignore_case, ByteClass& set) {
  switch (code) {
    case '\'':
      set.add(39);
      set.add(34);
      return true;
    case '_':
      set.add(32);
      set.add(9);
      return true;
    case '+':
      set.add(32);
      set.add(9);
      set.add(13);
      set.add(10);
      return true;
    case '5':
      set.add_range('0', '9');
      return true;
    case '6':
      set.add('+');
      set.add('-');
      return true;
    case 'a':
      set.add_range(0, 255);
      return true;
    case 'l':
      set.add_range('a', 'z');
      if (ignore_case) set.add_range('A', 'Z');
      return true;
    case 'u':
      set.add_range('A', 'Z');
      if (ignore_case) set.add_range('a', 'z');
      return true;
    default:
      return false;
  }
}

}  // namespace engine
