// SPDX-License-Identifier: MIT
// Applies one substitution pair held in memory to the current page text:
// the pair is loaded into the engine's internal text buffer (ciobuf) and
// the driver reads it from there as the source of channel 0, named
// "sys_fil" in its messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/pair.h"
#include "engine/run_state.h"
#include "programs/picswap/picswap.h"

namespace picswap {

// The compiled pair, the engine's memory and the engine's run state: the
// same on every call of the run, as the driver requires. The pages phase
// uses the one of its PageStore for all its pages.
struct TrnitStore {
  explicit TrnitStore(suite::Channels& channels) : run(channels) {}

  uint8_t orgstr[kPairCapacity];
  uint8_t orgmod[kPairCapacity];
  uint8_t trnstr[kPairCapacity];
  uint8_t memstr[kPairCapacity];
  engine::CompiledPair pair{kPairCapacity, 0, orgstr, orgmod, kPairCapacity, 0, trnstr};
  engine::Memory mem{kPairCapacity, -1, memstr};
  engine::RunState run;  // over the run's channels, though it reads none

  // Makes the stores those of a new run of the engine, as a new
  // TrnitStore's are, keeping what the engine has taken.
  void new_run() {
    mem.memmax = -1;
    run.new_run();
  }
};

// orgtxt and trntxt are the original and the substitution line, written in
// the substitution language, without line ends. The pair applies to the
// current text of text, which is there again after the call (in either
// buffer). pfound and pchang receive the occurrences found and the strings
// changed.
void trnit(TrnitStore& store, std::string_view orgtxt, std::string_view trntxt,
           engine::TextBuffers& text, int32_t& pfound, int32_t& pchang);

}  // namespace picswap
