// SPDX-License-Identifier: MIT
#include "programs/picswap/trnit.h"

#include "engine/dopair.h"
#include "engine/fatal.h"
#include "engine/intio.h"
#include "programs/picswap/picswap.h"

namespace picswap {
namespace {

constexpr std::string_view kSourceName = "sys_fil";
constexpr int32_t kInternalUnit = 0;

// The compiled pair and the engine's memory, the same stores on every call
// of the run as the driver requires.
struct TrnitStore {
  uint8_t orgstr[kPairCapacity];
  uint8_t orgmod[kPairCapacity];
  uint8_t trnstr[kPairCapacity];
  uint8_t memstr[kPairCapacity];
  engine::CompiledPair pair{kPairCapacity, 0, orgstr, orgmod, kPairCapacity, 0, trnstr};
  engine::Memory mem{kPairCapacity, -1, memstr};
};

TrnitStore store;

const uint8_t* bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

void trnit(std::string_view orgtxt, std::string_view trntxt, int32_t bufsiz, int32_t& lenstr,
           uint8_t* bufstr, int32_t& lenst2, uint8_t* bufst2, int32_t& curbuf, int32_t& pfound,
           int32_t& pchang) {
  engine::setbuf(bytes(orgtxt), static_cast<int32_t>(orgtxt.size()), bytes(trntxt),
                 static_cast<int32_t>(trntxt.size()));

  engine::TextBuffers text{bufsiz, lenstr, bufstr, lenst2, bufst2, curbuf};
  // The engine's run state is set up by its first call of the run only.
  const int32_t result =
      engine::dopair(0, 0, kInternalUnit, kSourceName, store.pair, store.mem, text, pfound, pchang);
  lenstr = text.lenstr;
  lenst2 = text.lenst2;
  curbuf = text.curbuf;

  if (result == engine::kSourceEnd) engine::fatal("Should be no end of file on internal unit");
  if (result == engine::kReopen) engine::fatal("Reopen command not supported for internal unit");
}

}  // namespace picswap
