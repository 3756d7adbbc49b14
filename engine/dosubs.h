// The matcher and replacer: applies one compiled pair to one text by a
// left-to-right scan with one attempt per start position, skipping the
// start positions where the original cannot begin.
#pragma once

#include <cstdint>

#include "engine/pair.h"

namespace engine {

// Scans oldstr[0..oldlen-1] for the original of pair. For the ordinary and
// mapping kinds, when an occurrence is found, builds the new text in
// newstr/newlen (at most newsiz bytes, else "Out of storage.  Buffer size
// is " and newsiz) and returns true. Returns false, with newstr and newlen
// untouched, when the text stays as it is: nothing was found, or the pair
// only locates (fndbeg/fndend). The limit is enforced as if every unmatched
// byte had been copied, so a text longer than newsiz fails either way.
bool dosubs(const CompiledPair& pair, int32_t newsiz, int32_t oldlen, const uint8_t* oldstr,
            int32_t& newlen, uint8_t* newstr, FoundRecord& found, int32_t& pchang);

}  // namespace engine
