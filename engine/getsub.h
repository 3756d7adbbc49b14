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
// read, and linect, the number of the line being read.
struct GetsubState {
  bool eof = false;
  int32_t linect = 1;
};

struct RunState;

// sbname holds the name with its used length (namlen = sbname.size()). A
// source of channel 0 or below is the run's internal text buffer; one
// above is a channel of the run's table (run.channels).
void getsub(RunState& run, int32_t sbchan, std::string_view sbname, CompiledPair& pair);

}  // namespace engine
