// Large fixed stores are mapped in page by page as they are first written;
// where each fault is costly (a virtual machine can take several
// microseconds a page), mapping a store in with one call at the start of a
// run is cheaper than the hundreds of faults its first use would take.
#pragma once

#include <cstddef>

namespace suite {

// Asks the system to map in the pages of [begin, begin + size) for
// writing now. Only advice: where the system does not take it, the pages
// are mapped in as they are first written, as before.
void map_in(void* begin, size_t size);

}  // namespace suite
