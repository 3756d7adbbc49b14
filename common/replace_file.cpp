// SPDX-License-Identifier: MIT
#include "common/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/channels.h"
#include "common/descriptor_name.h"
#include "common/ending_signals.h"
#include "common/file_kind.h"

namespace suite {
namespace {

// The temporary file being written, where a signal handler can reach it;
// empty when there is none.
char temp_being_written[PATH_MAX + 1] = "";

extern "C" void remove_temp_and_end(int sig) {
  if (temp_being_written[0] != '\0') ::unlink(temp_being_written);
  end_by_signal(sig);
}

// While the temporary file exists: a signal that ends the program removes
// it first, and a write past the file-size limit fails as a write error
// instead of ending the program, so that the clean-up below runs.
class TempFileWatch {
 public:
  TempFileWatch() : handlers_(remove_temp_and_end, SIGXFSZ) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &old_xfsz_);
  }
  ~TempFileWatch() {
    forget();
    sigaction(SIGXFSZ, &old_xfsz_, nullptr);
  }
  TempFileWatch(const TempFileWatch&) = delete;
  TempFileWatch& operator=(const TempFileWatch&) = delete;

  // Records the name; false when it is too long to record.
  bool watch(const std::string& temp) {
    if (temp.size() > PATH_MAX) return false;
    EndingSignalsBlocked blocked;
    std::memcpy(temp_being_written, temp.c_str(), temp.size() + 1);
    return true;
  }
  void forget() {
    EndingSignalsBlocked blocked;
    temp_being_written[0] = '\0';
  }

 private:
  EndingSignalHandlers handlers_;
  struct sigaction old_xfsz_;
};

// A device, FIFO or socket: a node that is written through, never
// replaced nor deleted.
bool is_special(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return false;
  return is_special_node(st.st_mode);
}

// Writes the content to the open descriptor fd (a fresh descriptor that
// the channel owns from here on) and closes it.
ReplaceResult write_to(int fd, const std::string& name, int32_t channel, std::string_view content) {
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (file == nullptr || !channel_attach(channel, file, name)) {
    if (file != nullptr) {
      std::fclose(file);
    } else if (fd >= 0) {
      ::close(fd);
    }
    return ReplaceResult::kCannotCreate;
  }
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return channel_close(channel) && written ? ReplaceResult::kDone : ReplaceResult::kWriteFailed;
}

// A name that leads to one of our open descriptors writes to that
// descriptor itself: its offset and append mode are those of whoever
// opened it, as if the program wrote to it directly. Standard output is
// flushed first, so that what the program wrote there earlier comes first.
ReplaceResult write_to_descriptor(int fd, const std::string& name, int32_t channel,
                                  std::string_view content) {
  if (fd < 0) return ReplaceResult::kCannotCreate;
  std::fflush(stdout);
  return write_to(::dup(fd), name, channel, content);
}

// The new file takes the old one's owner and group where the process may
// give them, then its permission bits; a set-user-ID or set-group-ID bit
// only goes with the owner or group it belonged to, as cp -p keeps them.
// A name with no regular file behind it gets the umask's mode.
bool take_mode_of_old(int fd, const std::string& name) {
  struct stat old;
  if (::stat(name.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    return ::fchmod(fd, new_file_mode()) == 0;
  }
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

}  // namespace

ReplaceResult replace_file(const std::string& name, int32_t channel, std::string_view content) {
  const DescriptorName descriptor = descriptor_named(name);
  if (descriptor.is_descriptor) return write_to_descriptor(descriptor.fd, name, channel, content);
  if (is_special(name)) {
    return write_to(::open(name.c_str(), O_WRONLY | O_NOCTTY), name, channel, content);
  }

  // Beside the name, so that the rename stays within one file system.
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string temp = dir + "." + base + ".XXXXXX";
  TempFileWatch watch;
  int fd = -1;
  {
    // The file and the record of its name come into being together.
    EndingSignalsBlocked blocked;
    fd = ::mkstemp(temp.data());
    if (fd >= 0 && !watch.watch(temp)) {
      ::close(fd);
      std::remove(temp.c_str());
      fd = -1;
    }
  }
  if (fd < 0) return ReplaceResult::kCannotCreate;
  std::FILE* file = nullptr;
  if (!take_mode_of_old(fd, name) || (file = ::fdopen(fd, "wb")) == nullptr ||
      !channel_attach(channel, file, temp)) {
    if (file != nullptr) {
      std::fclose(file);
    } else {
      ::close(fd);
    }
    std::remove(temp.c_str());
    return ReplaceResult::kCannotCreate;
  }

  // On the disc before it takes the name: after a crash the name holds the
  // old content or the new, never an empty or partial file.
  if (std::fwrite(content.data(), 1, content.size(), file) != content.size() ||
      std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) {
    channel_close_delete(channel);  // a failure here changes nothing
    return ReplaceResult::kWriteFailed;
  }
  if (!channel_close(channel)) {
    std::remove(temp.c_str());
    return ReplaceResult::kWriteFailed;
  }
  {
    // Once renamed, the temporary name is no longer ours to remove.
    EndingSignalsBlocked blocked;
    const bool renamed = std::rename(temp.c_str(), name.c_str()) == 0;
    watch.forget();
    if (!renamed) {
      std::remove(temp.c_str());
      return ReplaceResult::kWriteFailed;
    }
  }
  return ReplaceResult::kDone;
}

}  // namespace suite
