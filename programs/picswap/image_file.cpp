// SPDX-License-Identifier: MIT
#include "programs/picswap/image_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/file_system.h"

namespace picswap {
namespace {

// An open descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ImageFile look_at_image(const std::string& name) {
  ImageFile file;
  file.name = name;
  // Non-blocking, so that opening a FIFO does not wait for a writer; the
  // type is checked on the descriptor itself.
  Descriptor fd(suite::open_to_read_without_waiting(name));
  if (fd.get() < 0) {
    // Not there, or a folder of its path is not: not found. Anything
    // else is a file that cannot be read.
    if (errno != ENOENT && errno != ENOTDIR) file.unreadable = std::strerror(errno);
    return file;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    file.unreadable = std::strerror(errno);
    return file;
  }
  if (!S_ISREG(st.st_mode)) return file;
  // No more than the file holds: most images are far smaller than the
  // bytes a jpeg's frame header may stand behind.
  const auto size = static_cast<uint64_t>(st.st_size);
  std::string head(static_cast<size_t>(std::min<uint64_t>(size, kImageHeadBytes)), '\0');
  size_t got = 0;
  // From the file's start, as it was just opened.
  while (got < head.size()) {
    const auto n = ::read(fd.get(), head.data() + got, static_cast<unsigned>(head.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file.unreadable = std::strerror(errno);
      return file;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  head.resize(got);
  file.found = true;
  file.bytes = static_cast<int64_t>(st.st_size);
  file.size = image_size(head);
  return file;
}

}  // namespace picswap
