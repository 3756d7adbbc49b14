// SPDX-License-Identifier: MIT
#include "common/pending_file.h"

#include <unistd.h>

#include <cstdio>

#include "common/channels.h"
#include "common/file_system.h"
#include "common/temporary_file.h"

namespace suite {
namespace {

// A device, FIFO or socket of the name itself: a symbolic link is not
// followed, since a script's old name is removed, never written through a
// link.
bool is_special(const std::string& name) { return node_kind(name, false) == NodeKind::kSpecial; }

// Copies the file from into the special file to.
bool write_through(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  const int fd = in == nullptr ? -1 : open_to_write_through(to);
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

// end_by_signal removes the watched temporary files first.
PendingFile::PendingFile() : handlers_(end_by_signal) {}

PendingFile::~PendingFile() { discard(); }

bool PendingFile::open(const std::string& name, int32_t channel) {
  discard();
  std::string temp;
  const int fd = make_watched_temporary(name, temp, watch_);
  if (fd < 0) return false;
  std::FILE* const file = attach_temporary(fd, give_new_file_mode(fd), channel, temp);
  if (file == nullptr) {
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
  const bool synced = std::fflush(file_) == 0 && sync_to_disc(::fileno(file_));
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
    ok = rename_over(temp_, name_);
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
  std::remove(temp_.c_str());
  watch_.forget();
  temp_.clear();
}

}  // namespace suite
