// SPDX-License-Identifier: MIT
// The engine's run state: everything the driver, the pair compiler, the
// internal text buffer, the matcher and the rewind watch keep from one
// call to the next, and the program's file channels that the source is
// read from. A program creates one for its run over the channel table it
// owns (common/channels.h), and a test, a bench round or a fuzz input one
// of its own, so two runs never share leftovers. The arrays the state
// works on belong to the caller and are passed on every call.
//
// Words, one meaning each, in all of the engine:
// - run: the calls of dopair from the first one (or one with reset) until
//   the caller stops calling, with one RunState; a program makes one run.
// - pass: the part of a run from the top of a rewinding source to its
//   rewind (engine/pass_watch.h).
// - streak: the bytes of the text a repetition takes (engine/matcher.h);
//   never called a run.
// - internal text buffer: the run's ciobuf (engine/intio.h), which holds
//   a pair in memory in place of a substitutions file. It is the source
//   of channel 0 or below; the messages about it call it the "internal
//   unit" and name the source of its lines "sys_fil", as a file's lines
//   are named by the file's name.
// - channel: a number of the program's file table (common/channels.h);
//   the source of a run is one above 0, or the internal text buffer.
#pragma once

#include <cstdint>

#include "common/channels.h"
#include "engine/dopair.h"
#include "engine/dosubs.h"
#include "engine/getsub.h"
#include "engine/intio.h"
#include "engine/pair_cache.h"
#include "engine/pair_observer.h"
#include "engine/pass_watch.h"
#include "engine/text_index.h"

namespace engine {

struct RunState {
  explicit RunState(suite::Channels& file_channels) : channels(file_channels) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  suite::Channels& channels;   // the program's file channels: a source above 0
  Cmpair cmpair{};             // selection levels, result record, run totals
  bool init = true;            // dopair's first call of the run is still to come
  GetsubState getsub_state{};  // the compiler's eof and linect
  Ciobuf ciobuf{0, 0, {}};     // the internal text buffer, empty
  MatcherTables matcher;       // taken by the first pair that is matched
  PassWatch pass_watch;        // the state as the pass under way began
  TextIndex text_index;        // the byte pairs of the current text, once built
  // The compiled pairs kept for the source's later passes and runs; none:
  // every pair is compiled from the source. The owner's, kept by new_run.
  PairCache* pair_cache = nullptr;
  // Told of every pair applied (engine/pair_observer.h); none: nobody
  // watches. The owner's, kept by new_run.
  PairObserver* observer = nullptr;
  // The compiler's linect when the pass under way began: its count goes
  // on over a rewind, the observer is told the line in the source.
  int32_t pass_top = 1;

  // Makes this the state of a new run that keeps the stores the last one
  // took: the matcher's tables and the watch's room, which hold nothing
  // from one call to the next. For a bench or a fuzz target that runs
  // many times in one process and wants them warm.
  void new_run() {
    cmpair = {};
    init = true;
    getsub_state = {};
    pass_top = 1;
    inibuf(ciobuf);
    text_index.forget();
  }

  // A caller that writes the text itself between two calls of a run says
  // so here: what the engine knew of the text is forgotten.
  void text_written() { text_index.forget(); }
};

}  // namespace engine
