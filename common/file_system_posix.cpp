// SPDX-License-Identifier: MIT
// The file-system seam on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/file_system.h"

namespace suite {
namespace {

// The permissions a newly created file gets under the current umask.
mode_t new_file_mode() {
  // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

NodeKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return NodeKind::kRegular;
  if (S_ISDIR(mode)) return NodeKind::kFolder;
  if (S_ISLNK(mode)) return NodeKind::kLink;
  if (S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode)) {
    return NodeKind::kSpecial;
  }
  return NodeKind::kOther;
}

}  // namespace

NodeKind node_kind(const std::string& name, bool follow_links) {
  struct stat st;
  const int rc = follow_links ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
  if (rc != 0) return errno == ENOENT || errno == ENOTDIR ? NodeKind::kNone : NodeKind::kUnknown;
  return kind_of_mode(st.st_mode);
}

NodeKind modification_time(const std::string& name, int64_t& seconds) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? NodeKind::kNone : NodeKind::kUnknown;
  }
  seconds = static_cast<int64_t>(st.st_mtime);
  return kind_of_mode(st.st_mode);
}

int open_to_read_without_waiting(const std::string& name) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait for one.
  return ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

NodeKind descriptor_kind(int fd, int64_t& size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return NodeKind::kUnknown;
  size = static_cast<int64_t>(st.st_size);
  return kind_of_mode(st.st_mode);
}

std::FILE* open_stream(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}

std::FILE* stream_of_descriptor(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

void close_descriptor(int fd) { ::close(fd); }

int duplicate_descriptor(int fd) { return ::dup(fd); }

WriteThrough open_to_write_through(const std::string& name, bool follow_links) {
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
  int fd = ::open(name.c_str(), flags | O_NONBLOCK);
  // ENXIO: a FIFO without a reader (or a socket, a device without its
  // driver). This open waits for the reader.
  if (fd < 0 && errno == ENXIO) fd = ::open(name.c_str(), flags);
  if (fd < 0) {
    const int error = errno;
    const bool special = error == ENXIO || node_kind(name, follow_links) == NodeKind::kSpecial;
    errno = error;
    return {-1, special};
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return {-1, true};  // opened, but of no known kind: never replaced
  }
  if (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode) && !S_ISFIFO(st.st_mode) &&
      !S_ISSOCK(st.st_mode)) {
    ::close(fd);
    return {-1, false};
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return {-1, true};
  }
  return {fd, true};
}

int open_new_file(const std::string& name) {
  return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666);
}

int make_temporary_beside(const std::string& name, std::string& temp) {
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // The same folder keeps a later rename within one file system; "out/a.txt" gives
  // "out/.a.txt.XXXXXX", whose last six letters mkstemp replaces in temp itself.
  temp = dir + "." + base + ".XXXXXX";
  return ::mkstemp(temp.data());
}

bool give_new_file_mode(int fd) { return ::fchmod(fd, new_file_mode()) == 0; }

bool take_mode_of(int fd, const std::string& old_name) {
  struct stat old;
  if (::stat(old_name.c_str(), &old) != 0) {
    // Only a name that is not there is a new file; a look that failed
    // for any other reason (EIO, ENOMEM, EACCES, a loop of links) may hide
    // a mode that must not be lost: the replacement fails.
    return errno == ENOENT && give_new_file_mode(fd);
  }
  if (!S_ISREG(old.st_mode)) return give_new_file_mode(fd);
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // the group alone, if may be
  }
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  mode_t mode = old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO | S_ISVTX);
  if (now.st_uid == old.st_uid) mode |= old.st_mode & S_ISUID;
  if (now.st_gid == old.st_gid) mode |= old.st_mode & S_ISGID;
  return ::fchmod(fd, mode) == 0;
}

bool flush_to_disc(std::FILE* file) {
  return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool rename_over(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace suite
