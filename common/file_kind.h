// SPDX-License-Identifier: MIT
// What the file writers need to know of a node before they write: whether
// it is one to write through rather than replace, and the mode a new file
// gets. Shared by the whole-file replacement, the pending scripts and the
// new-file opening, so that all three draw the line in the same place.
#pragma once

#include <sys/stat.h>

namespace suite {

// A device, FIFO or socket: a node that is written through, never
// replaced nor deleted.
inline bool is_special_node(mode_t mode) {
  return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

// The permissions a newly created file gets under the current umask.
inline mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace suite
