// SPDX-License-Identifier: MIT
// A batch's files pushed to the disc on POSIX systems: fsync of each, or
// on Linux one syncfs for each local file system that reports its
// write-back errors to syncfs.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/replace_file.h"

#ifdef __linux__
#include <sys/statfs.h>
#include <sys/utsname.h>

#include <cstdlib>
#endif

namespace suite {
namespace {

#ifdef __linux__
// syncfs tells of a failed write-back from Linux 5.8 on; before, it
// always succeeded.
bool syncfs_reports_errors() {
  static const bool reports = [] {
    struct utsname names = {};
    if (::uname(&names) != 0) return false;
    char* end = nullptr;
    const long major = std::strtol(names.release, &end, 10);
    if (end == nullptr || *end != '.') return false;
    const long minor = std::strtol(end + 1, nullptr, 10);
    return major > 5 || (major == 5 && minor >= 8);
  }();
  return reports;
}

// The local file systems whose syncfs writes back every file and commits
// their metadata; others (FUSE, network and stacked file systems) may not
// pass a syncfs on to where the data lives, and get an fsync a file.
bool syncs_whole(int fd) {
  struct statfs fs = {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // XFS
    case 0x9123683EUL:  // Btrfs
    case 0xF2F52010UL:  // F2FS
    case 0x01021994UL:  // tmpfs
      return true;
    default:
      return false;
  }
}
#endif

}  // namespace

std::size_t flush_together_to_disc(std::span<std::FILE* const> files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (std::fflush(files[i]) != 0) return i;
  }
  // The file systems already synced, through the first file opened on
  // each: its write-back errors since then are all reported to it.
  std::vector<dev_t> synced;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int fd = ::fileno(files[i]);
#ifdef __linux__
    struct stat st = {};
    if (syncfs_reports_errors() && ::fstat(fd, &st) == 0 && syncs_whole(fd)) {
      if (std::find(synced.begin(), synced.end(), st.st_dev) != synced.end()) continue;
      if (::syncfs(fd) != 0) return i;
      synced.push_back(st.st_dev);
      continue;
    }
#endif
    if (::fsync(fd) != 0) return i;
  }
  return files.size();
}

}  // namespace suite
