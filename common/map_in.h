// SPDX-License-Identifier: MIT
// Large fixed stores are mapped in page by page as they are first written;
// where each first touch of a page is costly (a virtual machine can take
// several microseconds a page), mapping a store in with one call at the
// start of a run, in large pages where the system offers them, is far
// cheaper than the hundreds of faults its first use would take.
#pragma once

#include <cstddef>

namespace suite {

// A store aligned to this boundary and sized in whole multiples of it
// (alignas does both) can be mapped in as large pages.
constexpr size_t kLargePage = size_t{2} * 1024 * 1024;

// Asks the system to map in the pages of [begin, begin + size) for
// writing now, as large pages where the range holds whole ones. Only
// advice: where the system does not take it, the pages are mapped in as
// they are first written, as before.
void map_in(void* begin, size_t size);

}  // namespace suite
