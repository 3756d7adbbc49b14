// SPDX-License-Identifier: MIT
// The reference matcher and replacer, for tests only: applies one compiled
// pair to one text by the plain left-to-right scan, one attempt per start
// position, appending byte by byte. Not for the programs: the engine's fast
// dosubs is compared with it.
#pragma once

#include <cstdint>

#include "engine/pair.h"

namespace reference {

// Scans oldstr[0..oldlen-1] and, for the ordinary and mapping kinds, builds
// the new text in newstr (at most newsiz bytes, else "Out of storage.
// Buffer size is " and newsiz). For the locating kind fills fndbeg/fndend.
void dosubs(const engine::CompiledPair& pair, int32_t newsiz, int32_t oldlen, const uint8_t* oldstr,
            int32_t& newlen, uint8_t* newstr, engine::FoundRecord& found, int32_t& pchang);

}  // namespace reference
