// SPDX-License-Identifier: MIT
#include "common/pending_file.h"

#include <cstdio>

#include "common/channels.h"
#include "common/file_system.h"
#include "common/temporary_file.h"

namespace suite {
namespace {

// Copies the file from into the special file open on fd, and closes fd.
bool write_through(const std::string& from, int fd) {
  std::FILE* in = open_stream(from, "rb");
  if (in == nullptr) close_descriptor(fd);
  std::FILE* out = in == nullptr ? nullptr : stream_of_descriptor(fd, "wb");
  bool ok = out != nullptr;
  char buffer[8192];
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    ok = std::fwrite(buffer, 1, n, out) == n;
  }
  ok = ok && !std::ferror(in);
  if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  if (in != nullptr) std::fclose(in);
  return ok;
}

}  // namespace

// end_by_signal removes the watched temporary files first.
PendingFile::PendingFile() : handlers_(end_by_signal) {}

PendingFile::~PendingFile() { discard(); }

bool PendingFile::open(Channels& channels, const std::string& name, int32_t channel) {
  discard();
  std::string temp;
  const int fd = make_watched_temporary(name, temp, watch_);
  if (fd < 0) return false;
  std::FILE* const file = attach_temporary(channels, fd, give_new_file_mode(fd), channel, temp);
  if (file == nullptr) {
    watch_.forget();
    return false;
  }
  name_ = name;
  temp_ = temp;
  channels_ = &channels;
  channel_ = channel;
  file_ = file;
  return true;
}

// The channel is closed by complete, or by the program's way out: only a
// channel that still holds this file is closed here.
bool PendingFile::complete() {
  if (temp_.empty() || file_ == nullptr || channels_->file(channel_) != file_) return false;
  FileSizeLimitAsWriteError limit;
  const bool synced = flush_to_disc(file_);
  file_ = nullptr;
  return channels_->close(channel_) && synced;
}

bool PendingFile::put_in_place() {
  PendingFile* const self[] = {this};
  return put_in_place_together(self);
}

bool put_in_place_together(std::span<PendingFile* const> files) {
  bool ok = true;
  for (PendingFile* f : files) ok = ok && !f->temp_.empty() && f->file_ == nullptr;
  // A device, FIFO or socket of the name itself, as the open finds it: a
  // symbolic link is not followed, since a script's old name is removed,
  // never written through a link. The ending signals stay open here: a
  // FIFO waits for its reader.
  for (PendingFile* f : files) {
    if (!ok) break;
    const WriteThrough through = open_to_write_through(f->name_, false);
    if (!through.special) continue;
    FileSizeLimitAsWriteError limit;
    ok = through.fd >= 0 && write_through(f->temp_, through.fd);
    f->written_through_ = true;
  }
  if (ok) {
    // Once renamed, a temporary name is no longer ours to remove; held
    // across every rename, no signal parts the files.
    EndingSignalsBlocked blocked;
    std::size_t renamed = 0;
    for (; ok && renamed < files.size(); ++renamed) {
      PendingFile* f = files[renamed];
      if (f->written_through_) continue;
      ok = rename_over(f->temp_, f->name_);
      if (!ok) break;
      f->watch_.forget();
      f->temp_.clear();
    }
    if (!ok) {
      for (std::size_t i = 0; i < renamed; ++i) {
        if (!files[i]->written_through_) std::remove(files[i]->name_.c_str());
      }
    }
  }
  for (PendingFile* f : files) f->discard();
  return ok;
}

void PendingFile::discard() {
  written_through_ = false;
  if (temp_.empty()) return;
  if (file_ != nullptr && channels_->file(channel_) == file_) channels_->close(channel_);
  file_ = nullptr;
  std::remove(temp_.c_str());
  watch_.forget();
  temp_.clear();
}

}  // namespace suite
