// SPDX-License-Identifier: MIT
#include "engine/apply_source.h"

namespace engine {

SourceRun apply_source(RunState& run, const Source& source, int32_t verbos, CompiledPair& pair,
                       Memory& mem, TextBuffers& text, int32_t& pfound, int32_t& pchang,
                       const std::function<bool()>& after_pair) {
  if (run.init) dopair_start(run, text, mem);
  const bool watched = static_cast<bool>(source.reopen);
  if (watched) {
    // The watch lives in run and outlasts this call, so passes noted by an earlier call are
    // dropped before this one's first pass is noted.
    run.pass_watch.forget_passes();
    run.pass_watch.start(run.cmpair, text, mem);
  }
  SourceRun ended{SourceEnd::kEnd, 0};
  for (;;) {
    const int32_t result =
        dopair(run, 0, verbos, source.sbchan, source.sbname, pair, mem, text, pfound, pchang);
    // The source can end on a later pass, so kEnd may come with a nonzero rewind_line.
    if (result == kSourceEnd) return ended;
    if (result == kPairDone) {
      if (after_pair && !after_pair()) break;
      continue;
    }
    // A rewind: every pass rewinds at the same line of the source.
    if (ended.rewind_line == 0) ended.rewind_line = run.getsub_state.linect - 1;
    if (!watched) {
      ended.end = SourceEnd::kRewind;
      return ended;
    }
    // Tested before the reopen, so a repeating pass ends the loop without restarting the source.
    if (run.pass_watch.unchanged(run.cmpair, text, mem) ||
        run.pass_watch.seen_before(run.cmpair, text, mem)) {
      ended.end = SourceEnd::kRepeats;
      return ended;
    }
    if (!source.reopen()) break;
    run.pass_watch.start(run.cmpair, text, mem);
  }
  // Both breaks lead here: after_pair or reopen returned false.
  ended.end = SourceEnd::kStopped;
  return ended;
}

}  // namespace engine
