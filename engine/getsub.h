// SPDX-License-Identifier: MIT
// The pair compiler: reads the next pair of the substitutions source byte
// by byte and compiles it into the compiled pair. Every malformed pair ends
// the program with its message, file name and line number.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/pair.h"

namespace engine {

// The compiler's state between calls, part of the engine's run state
// (engine/run_state.h): eof, set once the end of the source has been
// read, linect, the number of the line being read, and pair_line, the
// line of the last pair's original.
struct GetsubState {
  bool eof = false;
  int32_t linect = 1;
  int32_t pair_line = 0;
};

struct RunState;

// What one call of getsub wrote into the compiled pair: orgstr and orgmod
// at positions 0..org_positions-1, and trnstr at 0..trn_chars-1 with
// trnmax when the pair has a substitution line (trn_chars -1: none read,
// trnmax as it was).
struct GetsubExtent {
  int32_t org_positions = 0;
  int32_t trn_chars = -1;
};

// sbname holds the name with its used length (namlen = sbname.size()). A
// source of channel 0 or below is the run's internal text buffer; one
// above is a channel of the run's table (run.channels).
// With extent, also says what the call wrote (engine/pair_cache.h keeps
// it).
void getsub(RunState& run, int32_t sbchan, std::string_view sbname, CompiledPair& pair,
            GetsubExtent* extent = nullptr);

}  // namespace engine
