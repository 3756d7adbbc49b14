// SPDX-License-Identifier: MIT
#include "programs/picswap/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/file_system.h"

namespace picswap {

ImageFile look_at_image(const std::string& name) {
  ImageFile file;
  file.name = name;
  // Opened without waiting, so that a FIFO does not wait for a writer;
  // the kind is that of what was opened.
  const suite::OpenToRead opened = suite::open_regular_to_read(name);
  if (opened.file == nullptr) {
    // Not there, or a folder of its path is not, or no regular file: not
    // found. Anything else is a file that cannot be read.
    const bool missing = opened.error == 0 ||
                         (!opened.opened && (opened.error == ENOENT || opened.error == ENOTDIR));
    if (!missing) file.unreadable = std::strerror(opened.error);
    return file;
  }
  // No more than the file holds: most images are far smaller than the
  // bytes a jpeg's frame header may stand behind.
  const auto size = static_cast<uint64_t>(opened.size);
  std::string head(static_cast<size_t>(std::min<uint64_t>(size, kImageHeadBytes)), '\0');
  // From the file's start, as it was just opened.
  const size_t got = std::fread(head.data(), 1, head.size(), opened.file);
  const bool failed = std::ferror(opened.file) != 0;
  const int error = errno;
  std::fclose(opened.file);
  if (failed) {
    file.unreadable = std::strerror(error);
    return file;
  }
  head.resize(got);
  file.found = true;
  file.bytes = opened.size;
  file.size = image_size(head);
  return file;
}

}  // namespace picswap
