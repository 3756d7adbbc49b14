// SPDX-License-Identifier: MIT
// Test support: the csh that runs the move scripts picswap writes.
#pragma once

#include <unistd.h>

#include <string>

namespace testsupport {

// The csh of this machine (tcsh where no csh is installed), or empty when
// there is none.
inline std::string find_csh() {
  for (const char* path : {"/bin/csh", "/usr/bin/csh", "/bin/tcsh", "/usr/bin/tcsh"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return "";
}

}  // namespace testsupport
