// SPDX-License-Identifier: MIT
// The driving loop: dopair called again and again over one substitutions
// source until the source ends, rewinding it when a pair asks. retext runs
// its file through it, picswap each generated pair, and so do the bench
// and the fuzz targets.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/pair.h"
#include "engine/run_state.h"

namespace engine {

// A substitutions source and how to start it again.
struct Source {
  int32_t sbchan;           // 0 or below: the run's internal text buffer
  std::string_view sbname;  // for the compiler's messages
  // Starts the source again from its first byte at a rewind; false ends
  // the loop. Without it, a rewind ends the loop and no pass is watched.
  std::function<bool()> reopen;
};

// How the loop ended.
enum class SourceEnd : uint8_t {
  kEnd,      // the source is exhausted, or a stop test found no change
  kRewind,   // a rewind of a source that has no reopen
  kRepeats,  // a rewind ended a pass that left the state as this pass or
             // an earlier one found it: every further pass would repeat
             // passes run already, for ever
  kStopped,  // the caller ended it, after a pair or at a rewind
};

struct SourceRun {
  SourceEnd end;
  int32_t rewind_line;  // the source's line of the first rewind; 0: none
};

// Initialises the run state on the run's first call. Calls dopair with
// reset 0 until the source ends; after each call that handled a pair or
// a command, after_pair (if given) is asked whether to go on. pfound and
// pchang are dopair's, of the last pair applied. With a reopen, each pass
// over the source is watched (engine/pass_watch.h): its rewind ends the
// loop with kRepeats when the next pass would begin with the state that
// this pass or an earlier one of the loop began with.
SourceRun apply_source(RunState& run, const Source& source, int32_t verbos, CompiledPair& pair,
                       Memory& mem, TextBuffers& text, int32_t& pfound, int32_t& pchang,
                       const std::function<bool()>& after_pair = {});

}  // namespace engine
