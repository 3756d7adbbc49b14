// SPDX-License-Identifier: MIT
// The reference matcher and replacer. NOT FOR PRODUCTION: a deliberately
// plain reading of the substitution language, for the tests that compare
// the engine's fast dosubs with it. It is written from the language's
// rules alone and shares no code with the engine: it reads a pair either
// from its written lines or from the compiled pair (engine/pair.h, the
// one contract it takes from the engine), into a form of its own, and
// matches by trying the elements one after the other, with nothing
// planned, skipped or remembered.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pair.h"

namespace reference {

// One element of an original: one byte of a set (or the end of the text,
// index 256), negated and repeated as written; or a position that holds a
// code the language does not have, which ends the program when an attempt
// reaches it.
struct Element {
  std::bitset<257> members;
  bool negated = false;
  bool repeated = false;
  bool bad_code = false;
  int bad_char = 0;
  int bad_value = 0;
};

// What each occurrence becomes.
enum class Action {
  kText,          // text replaces it
  kCapitals,      // "\u": small letters become capitals
  kSmall,         // "\l": capitals become small letters
  kFirstCapital,  // "\x": the first letter of the pair becomes a capital
  kEachX,         // "\r": every x becomes text
  kXThenS,        // "\e": every x followed by text becomes t
  kLocate,        // "\c", "\f", "\s", "\v", "\^": the count-th occurrence
  kBadLetter,     // a special letter the matcher does not know
};

struct Pair {
  std::vector<Element> elements;
  Action action = Action::kText;
  std::string text;
  uint8_t x = 0;
  uint8_t t = 0;
  int64_t count = 0;  // kLocate: 0 for the last occurrence
};

// The pair as its two written lines say, without line ends; nothing when
// the lines hold what this reading does not take (an original special, a
// "\m" substitution, an unknown command or escape, an empty original).
std::optional<Pair> parse(std::string_view original, std::string_view substitution);

// The pair as the compiler stored it, every position as it stands.
Pair from_compiled(const engine::CompiledPair& pair);

struct Result {
  std::string end;      // the lines of a fatal end, or empty
  std::string newtext;  // the new text (the old one when nothing was found)
  int32_t nfound = 0;
  int32_t fndbeg = 0;  // kLocate: the located occurrence, 1-based
  int32_t fndend = 0;
  int32_t pchang = 0;
};

// Applies the pair to text, the new text growing to at most newsiz bytes.
Result apply(const Pair& pair, std::string_view text, int32_t newsiz);

}  // namespace reference
