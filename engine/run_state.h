// SPDX-License-Identifier: MIT
// The engine's run state: everything the driver, the pair compiler, the
// internal text buffer, the matcher and the rewind watch keep from one
// call to the next. A program creates one for its run, and a test, a bench
// round or a fuzz input one of its own, so two runs never share leftovers.
// The arrays the state works on belong to the caller and are passed on
// every call.
//
// Words, one meaning each, in all of the engine:
// - run: the calls of dopair from the first one (or one with reset) until
//   the caller stops calling, with one RunState; a program makes one run.
// - pass: the part of a run from the top of a rewinding source to its
//   rewind (engine/pass_watch.h).
// - streak: the bytes of the text a repetition takes (engine/matcher.h);
//   never called a run.
#pragma once

#include <cstdint>

#include "engine/dopair.h"
#include "engine/dosubs.h"
#include "engine/getsub.h"
#include "engine/intio.h"
#include "engine/pass_watch.h"

namespace engine {

struct RunState {
  Cmpair cmpair{};             // selection levels, result record, run totals
  bool init = true;            // dopair's first call of the run is still to come
  GetsubState getsub_state{};  // the compiler's eof and linect
  Ciobuf ciobuf{0, 0, {}};     // the internal text buffer, empty
  MatcherTables matcher;       // taken by the first pair that is matched
  PassWatch pass_watch;        // the state as the pass under way began

  // Makes this the state of a new run that keeps the stores the last one
  // took: the matcher's tables and the watch's room, which hold nothing
  // from one call to the next. For a bench or a fuzz target that runs
  // many times in one process and wants them warm.
  void new_run() {
    cmpair = {};
    init = true;
    getsub_state = {};
    inibuf(ciobuf);
  }
};

}  // namespace engine
