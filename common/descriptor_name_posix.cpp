// SPDX-License-Identifier: MIT
#include "common/descriptor_name.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace suite {
namespace {

// The links the system follows before it gives up on a name.
constexpr int kMaxLinks = 40;

// The longest descriptor number read from a name.
constexpr std::size_t kMaxDigits = 9;

// The folder as the system resolves it, or empty when it cannot be.
std::string resolved(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string result(real);
  std::free(real);
  return result;
}

// Whether the resolved folder lists this process's descriptors. On Linux
// /dev/fd and /proc/self/fd both resolve to /proc/<pid>/fd, and
// /proc/thread-self/fd to the thread's own list; where /dev/fd is a
// folder of its own it resolves to itself.
bool is_descriptor_folder(const std::string& real) {
  for (const char* folder : {"/dev/fd", "/proc/self/fd", "/proc/thread-self/fd"}) {
    const std::string listed = resolved(folder);
    if (!listed.empty() && listed == real) return true;
  }
  return false;
}

// The open descriptor that an entry of a descriptor folder names, or -1.
int open_descriptor(const std::string& entry) {
  if (entry.empty() || entry.size() > kMaxDigits ||
      entry.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  const int fd = std::atoi(entry.c_str());
  return ::fcntl(fd, F_GETFD) == -1 ? -1 : fd;
}

}  // namespace

DescriptorName descriptor_named(const std::string& name) {
  std::string path = name;
  for (int links = 0; links <= kMaxLinks; ++links) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string entry = slash == std::string::npos ? path : path.substr(slash + 1);
    if (entry.empty()) return {};
    const std::string real = resolved(folder.empty() ? "." : folder);
    if (real.empty()) return {};
    if (is_descriptor_folder(real)) return {true, open_descriptor(entry)};

    // Not in such a folder: only a link can still lead to one.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return {};
    const std::string next(target, static_cast<std::size_t>(length));
    // A relative target is read from the folder that holds the link.
    path = next[0] == '/' ? next : folder + next;
  }
  return {};
}

}  // namespace suite
