// SPDX-License-Identifier: MIT
// A program started with standard input, output or error closed would hand
// that number to the first file it opens, and its console text would then
// go into that file. Each program therefore opens /dev/null on every
// closed one of the three before it does anything else.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace suite {

// Returns false when a closed descriptor could not be opened again.
inline bool open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself: the ones below are open.
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got != fd) {
      if (got >= 0) ::close(got);
      return false;
    }
  }
  return true;
}

}  // namespace suite
