// SPDX-License-Identifier: MIT
#include "common/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/channels.h"
#include "common/file_kind.h"

namespace suite {
namespace {

// A handler that only ends the program: end_by_signal removes the
// watched temporary files first.
extern "C" void end_after_removing(int sig) { end_by_signal(sig); }

// A device, FIFO or socket of the name itself: a symbolic link is not
// followed, since a script's old name is removed, never written through a
// link.
bool is_special(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return false;
  return is_special_node(st.st_mode);
}

// Copies the file from into the special file to.
bool write_through(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  const int fd = in == nullptr ? -1 : ::open(to.c_str(), O_WRONLY | O_NOCTTY);
  std::FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  bool ok = out != nullptr;
  char buffer[8192];
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    ok = std::fwrite(buffer, 1, n, out) == n;
  }
  ok = ok && !std::ferror(in);
  if (out != nullptr) {
    ok = std::fclose(out) == 0 && ok;
  } else if (fd >= 0) {
    ::close(fd);
  }
  if (in != nullptr) std::fclose(in);
  return ok;
}

}  // namespace

PendingFile::PendingFile() : handlers_(end_after_removing) {}

PendingFile::~PendingFile() { discard(); }

bool PendingFile::open(const std::string& name, int32_t channel) {
  discard();
  // Beside the name, so that the rename stays within one file system.
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string temp = dir + "." + base + ".XXXXXX";
  int fd = -1;
  {
    // The file and the record of its name come into being together.
    EndingSignalsBlocked blocked;
    fd = ::mkstemp(temp.data());
    if (fd >= 0 && !watch_.watch(temp.c_str())) {
      ::close(fd);
      ::unlink(temp.c_str());
      fd = -1;
    }
  }
  if (fd < 0) return false;
  std::FILE* file = nullptr;
  if (::fchmod(fd, new_file_mode()) != 0 || (file = ::fdopen(fd, "wb")) == nullptr ||
      !channel_attach(channel, file, temp)) {
    if (file != nullptr) {
      std::fclose(file);
    } else {
      ::close(fd);
    }
    ::unlink(temp.c_str());
    watch_.forget();
    return false;
  }
  name_ = name;
  temp_ = temp;
  channel_ = channel;
  file_ = file;
  return true;
}

// The channel is closed by complete, or by the program's way out: only a
// channel that still holds this file is closed here.
bool PendingFile::complete() {
  if (temp_.empty() || file_ == nullptr || channel_file(channel_) != file_) return false;
  FileSizeLimitAsWriteError limit;
  const bool synced = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
  file_ = nullptr;
  return channel_close(channel_) && synced;
}

bool PendingFile::put_in_place() {
  if (temp_.empty() || file_ != nullptr) return false;
  bool ok = false;
  if (is_special(name_)) {
    FileSizeLimitAsWriteError limit;
    ok = write_through(temp_, name_);
  } else {
    // Once renamed, the temporary name is no longer ours to remove.
    EndingSignalsBlocked blocked;
    ok = std::rename(temp_.c_str(), name_.c_str()) == 0;
    if (ok) {
      watch_.forget();
      temp_.clear();
    }
  }
  discard();
  return ok;
}

void PendingFile::discard() {
  if (temp_.empty()) return;
  if (file_ != nullptr && channel_file(channel_) == file_) channel_close(channel_);
  file_ = nullptr;
  ::unlink(temp_.c_str());
  watch_.forget();
  temp_.clear();
}

}  // namespace suite
