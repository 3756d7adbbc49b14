#include "common/map_in.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace suite {

void map_in(void* begin, size_t size) {
#if defined(MADV_POPULATE_WRITE)
  // The advice is given for whole pages: from the page that holds begin.
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0 || size == 0) return;
  const uintptr_t first = reinterpret_cast<uintptr_t>(begin) & ~static_cast<uintptr_t>(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + size;
  // A kernel that does not know the advice refuses it; nothing else changes.
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)size;
#endif
}

}  // namespace suite
