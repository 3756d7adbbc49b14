// The reference matcher and replacer: applies one compiled pair to one text
// by the plain left-to-right scan, one attempt per start position.
#pragma once

#include <cstdint>

#include "engine/pair.h"

namespace engine {

// Scans oldstr[0..oldlen-1] and, for the ordinary and mapping kinds, builds
// the new text in newstr (at most newsiz bytes, else "Out of storage.
// Buffer size is " and newsiz). For the locating kind fills fndbeg/fndend.
void dosubs(const CompiledPair& pair, int32_t newsiz, int32_t oldlen, const uint8_t* oldstr,
            int32_t& newlen, uint8_t* newstr, FoundRecord& found, int32_t& pchang);

}  // namespace engine
