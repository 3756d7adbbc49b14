// SPDX-License-Identifier: MIT
// A watcher of a run, pair by pair, for a tool that shows what each pair
// of a substitutions file did (the playground). It sees every pair that
// the per-pair report would show, whether the report is on or not, with
// the line its original is on, and the stretches of the text each of the
// pair's occurrences became. A run without one (every program's) pays
// one test of a null pointer per pair.
#pragma once

#include <cstdint>

namespace engine {

// One pair applied: what the per-pair report of -V shows of it, and where
// it is.
struct PairRecord {
  int32_t line;          // the line of the source that holds its original
  uint8_t original;      // 'm' for the original special "\m", else 0
  uint8_t substitution;  // the substitution special's letter, else 0
  int32_t found;         // the report's "found"
  int32_t changed;       // the report's "changed"
  int32_t level;         // the selection levels open when it applied
};

class PairObserver {
 public:
  virtual ~PairObserver() = default;
  // One occurrence of the pair being applied: bytes [from, to) of the
  // new text hold what it became (from == to: it became nothing), and
  // changed says whether they differ from what it was. For a pair that
  // only locates, the occurrence it locates, in the text it was found
  // in. Called before the pair's applied().
  virtual void occurrence(int32_t from, int32_t to, bool changed) = 0;
  // The pair has been applied; text[0..length) is the text the
  // occurrences are in: the current text after it, or for a selection the
  // text it was selected from.
  virtual void applied(const PairRecord& pair, const uint8_t* text, int32_t length) = 0;
  // A rewind: the pairs after it belong to the next pass.
  virtual void rewound() = 0;
};

}  // namespace engine
