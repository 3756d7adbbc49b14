// SPDX-License-Identifier: MIT
// The folder lock on POSIX systems: flock of the folder, which the system
// drops with the last descriptor of it, at the latest when the process
// ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/folder_lock.h"

namespace suite {

FolderLock::FolderLock(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int rc = 0;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    handle_ = fd;
    result_ = FolderLockResult::kHeld;
    return;
  }
  if (errno == EWOULDBLOCK) result_ = FolderLockResult::kHeldByAnother;
  ::close(fd);
}

FolderLock::~FolderLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace suite
