// SPDX-License-Identifier: MIT
// The substitution driver: each call reads one pair or command from the
// source and applies it to the current text, keeping selection levels, the
// result record and the run totals in the run's cmpair
// (engine/run_state.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/pair.h"

namespace engine {

constexpr int32_t kMaxLevels = 1000;

struct Cmpair {
  int32_t levnum;
  std::array<int32_t, kMaxLevels + 1> levtop;  // indexed 0..1000
  std::array<int32_t, kMaxLevels + 1> levsuf;  // indexed 1..1000
  FoundRecord found;                           // nfound, fndbeg, fndend
  int32_t totchg;
  int32_t totfnd;
  int32_t totunc;
  int32_t totfal;
  int32_t xmark;
};

struct RunState;

// Results of dopair.
constexpr int32_t kPairDone = 0;   // handled; call again
constexpr int32_t kSourceEnd = 1;  // source exhausted, or a stop with no change
constexpr int32_t kReopen = 2;     // the caller reopens the source

// The first call of a run (run.init), or one with reset non-zero,
// initialises the run state.
int32_t dopair(RunState& run, int32_t reset, int32_t verbos, int32_t sbchan,
               std::string_view sbname, CompiledPair& pair, Memory& mem, TextBuffers& text,
               int32_t& pfound, int32_t& pchang);

// Initialises the run state now, as the first call of a run would, for a
// caller that looks at the state before that call; the first call then
// goes on with it.
void dopair_start(RunState& run, const TextBuffers& text, Memory& mem);

}  // namespace engine
