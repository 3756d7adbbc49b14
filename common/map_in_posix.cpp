// SPDX-License-Identifier: MIT
#include "common/map_in.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace suite {

void map_in(void* begin, size_t size) {
  // The advice is given for whole pages: from the page that holds begin.
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0 || size == 0) return;
  const uintptr_t first = reinterpret_cast<uintptr_t>(begin) & ~static_cast<uintptr_t>(page - 1);
  void* const start = reinterpret_cast<void*>(first);
  const size_t length = reinterpret_cast<uintptr_t>(begin) + size - first;
  // A kernel that does not know an advice refuses it; nothing else changes.
#if defined(MADV_HUGEPAGE)
  ::madvise(start, length, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
  ::madvise(start, length, MADV_POPULATE_WRITE);
#endif
}

}  // namespace suite
