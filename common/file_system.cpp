// SPDX-License-Identifier: MIT
// The parts of the file-system seam that are the same on every platform,
// built from the platform's own steps.
#include "common/file_system.h"

#include <cerrno>

namespace suite {

OpenToRead open_regular_to_read(const std::string& name) {
  OpenToRead result;
  const int fd = open_to_read_without_waiting(name);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  result.opened = true;
  int64_t size = 0;
  const NodeKind kind = descriptor_kind(fd, size);
  if (kind != NodeKind::kRegular) {
    if (kind == NodeKind::kUnknown) result.error = errno;
    close_descriptor(fd);
    return result;
  }
  result.file = stream_of_descriptor(fd, "rb");
  if (result.file == nullptr) {
    result.opened = false;
    result.error = errno;
    return result;
  }
  result.size = size;
  return result;
}

}  // namespace suite
