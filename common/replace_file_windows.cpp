// SPDX-License-Identifier: MIT
// A batch's files pushed to the disc on Windows: FlushFileBuffers of each.
#include <cstdio>

#include "common/file_system.h"
#include "common/replace_file.h"

namespace suite {

std::size_t flush_together_to_disc(std::span<std::FILE* const> files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!flush_to_disc(files[i])) return i;
  }
  return files.size();
}

}  // namespace suite
