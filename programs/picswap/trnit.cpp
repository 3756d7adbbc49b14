// SPDX-License-Identifier: MIT
#include "programs/picswap/trnit.h"

#include "engine/apply_source.h"
#include "engine/fatal.h"
#include "engine/intio.h"

namespace picswap {
namespace {

constexpr std::string_view kSourceName = "sys_fil";
constexpr int32_t kInternalBuffer = 0;  // the channel of the internal text buffer

const uint8_t* bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

void trnit(TrnitStore& store, std::string_view orgtxt, std::string_view trntxt,
           engine::TextBuffers& text, int32_t& pfound, int32_t& pchang) {
  engine::setbuf(store.run.ciobuf, bytes(orgtxt), static_cast<int32_t>(orgtxt.size()),
                 bytes(trntxt), static_cast<int32_t>(trntxt.size()));

  // The one pair of the buffer, and no call after it: the end of the
  // buffer would end the source for the rest of the run. The engine's run
  // state is set up by its first call of the run only.
  const engine::SourceRun ran =
      engine::apply_source(store.run, {kInternalBuffer, kSourceName, {}}, 0, store.pair, store.mem,
                           text, pfound, pchang, [] { return false; });

  if (ran.end == engine::SourceEnd::kEnd) {
    engine::fatal("Should be no end of file on internal unit");
  }
  if (ran.end == engine::SourceEnd::kRewind) {
    engine::fatal("Reopen command not supported for internal unit");
  }
}

}  // namespace picswap
