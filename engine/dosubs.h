// SPDX-License-Identifier: MIT
// The matcher and replacer: applies one compiled pair to one text by a
// left-to-right scan with one attempt per start position, skipping the
// start positions where the original cannot begin.
#pragma once

#include <cstdint>

#include "common/first_use.h"
#include "engine/pair.h"

namespace engine {

class Matcher;
class PairObserver;
class TextIndex;

// The matcher's tables, the largest store of the programs: taken on the
// first pair that needs them and kept for the rest of the run, as part of
// the engine's run state (engine/run_state.h).
class MatcherTables {
 public:
  MatcherTables();
  ~MatcherTables();
  MatcherTables(const MatcherTables&) = delete;
  MatcherTables& operator=(const MatcherTables&) = delete;

  // The tables; the program ends when there is no memory for them.
  Matcher& get();

 private:
  suite::FirstUse<Matcher> store_;
};

// How dosubs left the text.
enum class Applied : uint8_t {
  kUnchanged,  // nothing found, or the pair only locates
  kNewText,    // the new text is in newstr, newlen bytes
  kInPlace,    // the new text replaced the old in oldstr, newlen bytes
};

// Scans oldstr[0..oldlen-1] for the original of pair. For the ordinary and
// mapping kinds, when an occurrence is found, builds the new text (at most
// newsiz bytes, else "Out of storage.  Buffer size is " and newsiz). A pair
// that can never make the text longer at any point of the scan writes it
// over the old one in oldstr (kInPlace), where the old text fits in newsiz
// and no attempt can end the program; any other writes it to newstr
// (kNewText). Nothing found, or a pair that only locates (fndbeg/fndend),
// leaves oldstr, newstr and newlen untouched (kUnchanged). The limit is
// enforced as if every unmatched byte had been copied, so a text longer
// than newsiz fails either way. The original is compiled into tables.
// With an index (engine/text_index.h), a pair that it rules out finds
// nothing without a search, and the index follows the new text. An
// observer is told where each replaced occurrence went in the new text.
Applied dosubs(MatcherTables& tables, const CompiledPair& pair, int32_t newsiz, int32_t oldlen,
               uint8_t* oldstr, int32_t& newlen, uint8_t* newstr, FoundRecord& found,
               int32_t& pchang, TextIndex* index = nullptr, PairObserver* observer = nullptr);

}  // namespace engine
