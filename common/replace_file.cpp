// SPDX-License-Identifier: MIT
#include "common/replace_file.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "common/channels.h"
#include "common/descriptor_name.h"
#include "common/ending_signals.h"
#include "common/file_system.h"
#include "common/temporary_file.h"

namespace suite {
namespace {

// Writes the content to the open descriptor fd (a fresh descriptor that
// the channel owns from here on) and closes it.
ReplaceResult write_to(Channels& channels, int fd, const std::string& name, int32_t channel,
                       std::string_view content) {
  if (!channels.attach_descriptor(channel, fd, "wb", name)) return ReplaceResult::kCannotCreate;
  std::FILE* file = channels.file(channel);
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return channels.close(channel) && written ? ReplaceResult::kDone : ReplaceResult::kWriteFailed;
}

// A name that leads to one of our open descriptors writes to that
// descriptor itself: its offset and append mode are those of whoever
// opened it, as if the program wrote to it directly. Standard output is
// flushed first, so that what the program wrote there earlier comes first.
ReplaceResult write_to_descriptor(Channels& channels, int fd, const std::string& name,
                                  int32_t channel, std::string_view content) {
  if (fd < 0) return ReplaceResult::kCannotCreate;
  std::fflush(stdout);
  return write_to(channels, duplicate_descriptor(fd), name, channel, content);
}

// A name of an open descriptor, or of a device, FIFO or socket (also
// through a symbolic link, told by what was opened), is written through,
// never replaced nor deleted: true, with what became of it, for such a
// name.
bool written_through(Channels& channels, const std::string& name, int32_t channel,
                     std::string_view content, ReplaceResult& result) {
  const DescriptorName descriptor = descriptor_named(name);
  if (descriptor.is_descriptor) {
    result = write_to_descriptor(channels, descriptor.fd, name, channel, content);
    return true;
  }
  const WriteThrough through = open_to_write_through(name, true);
  if (!through.special) return false;
  result = write_to(channels, through.fd, name, channel, content);
  return true;
}

}  // namespace

ReplaceResult replace_file(Channels& channels, const std::string& name, int32_t channel,
                           std::string_view content) {
  ReplaceResult through = ReplaceResult::kDone;
  if (written_through(channels, name, channel, content, through)) return through;

  // While the temporary file exists: a signal that ends the program
  // removes it first (end_by_signal removes every watched file), and a
  // write past the file-size limit fails as a write error instead of
  // ending the program, so that the clean-up below runs.
  EndingSignalHandlers handlers(end_by_signal);
  FileSizeLimitAsWriteError limit;
  RemovedOnEndingSignal watch;
  std::string temp;
  const int fd = make_watched_temporary(name, temp, watch);
  if (fd < 0) return ReplaceResult::kCannotCreate;
  std::FILE* const file = attach_temporary(channels, fd, take_mode_of(fd, name), channel, temp);
  if (file == nullptr) return ReplaceResult::kCannotCreate;

  // On the disc before it takes the name: after a crash the name holds the
  // old content or the new, never an empty or partial file.
  if (std::fwrite(content.data(), 1, content.size(), file) != content.size() ||
      !flush_to_disc(file)) {
    channels.close_delete(channel);  // a failure here changes nothing
    return ReplaceResult::kWriteFailed;
  }
  if (!channels.close(channel)) {
    std::remove(temp.c_str());
    return ReplaceResult::kWriteFailed;
  }
  {
    // Once renamed, the temporary name is no longer ours to remove.
    EndingSignalsBlocked blocked;
    const bool renamed = rename_over(temp, name);
    watch.forget();
    if (!renamed) {
      std::remove(temp.c_str());
      return ReplaceResult::kWriteFailed;
    }
  }
  return ReplaceResult::kDone;
}

// One pending replacement of a batch: its temporary file, open until the
// batch is put in place, and the watch that removes it on an ending signal.
struct ReplaceBatch::Entry {
  std::string name;
  std::string temp;
  std::FILE* file = nullptr;
  RemovedOnEndingSignal watch;

  // Closes and removes the temporary file.
  void discard() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    std::remove(temp.c_str());
    watch.forget();
  }
};

ReplaceBatch::ReplaceBatch(Channels& channels, int32_t channel)
    : channels_(channels), channel_(channel), handlers_(end_by_signal) {}

ReplaceBatch::~ReplaceBatch() { discard(); }

void ReplaceBatch::discard() {
  for (const std::unique_ptr<Entry>& e : entries_) e->discard();
  entries_.clear();
}

ReplaceResult ReplaceBatch::add(const std::string& name, std::string_view content) {
  ReplaceResult through = ReplaceResult::kDone;
  if (written_through(channels_, name, channel_, content, through)) return through;
  auto entry = std::make_unique<Entry>();
  const int fd = make_watched_temporary(name, entry->temp, entry->watch);
  if (fd < 0) return ReplaceResult::kCannotCreate;
  if (!take_mode_of(fd, name)) {
    close_descriptor(fd);
    entry->discard();
    return ReplaceResult::kCannotCreate;
  }
  entry->file = stream_of_descriptor(fd, "wb");
  if (entry->file == nullptr) {
    entry->discard();
    return ReplaceResult::kCannotCreate;
  }
  entry->name = name;
  // Written in full and handed to the system; on the disc only when the
  // batch is put in place.
  const bool written =
      std::fwrite(content.data(), 1, content.size(), entry->file) == content.size() &&
      std::fflush(entry->file) == 0;
  if (!written) {
    entry->discard();
    return ReplaceResult::kWriteFailed;
  }
  entries_.push_back(std::move(entry));
  return ReplaceResult::kDone;
}

ReplaceBatch::Outcome ReplaceBatch::put_in_place() {
  Outcome outcome;
  // Every file on the disc and closed before any takes its name: after a
  // crash each name holds the old content or the new, and a failure here
  // replaces nothing.
  std::vector<std::FILE*> files;
  for (const std::unique_ptr<Entry>& e : entries_) files.push_back(e->file);
  const std::size_t unsynced = flush_together_to_disc(files);
  if (unsynced < files.size()) {
    outcome = {ReplaceResult::kWriteFailed, 0, entries_[unsynced]->name};
    discard();
    return outcome;
  }
  for (const std::unique_ptr<Entry>& e : entries_) {
    const bool closed = std::fclose(e->file) == 0;
    e->file = nullptr;
    if (!closed) {
      outcome = {ReplaceResult::kWriteFailed, 0, e->name};
      discard();
      return outcome;
    }
  }
  {
    // Once renamed, a temporary name is no longer ours to remove; held
    // across every rename, no signal parts the batch.
    EndingSignalsBlocked blocked;
    for (const std::unique_ptr<Entry>& e : entries_) {
      if (!rename_over(e->temp, e->name)) {
        outcome.result = ReplaceResult::kWriteFailed;
        outcome.failed = e->name;
        break;
      }
      e->watch.forget();
      e->temp.clear();
      ++outcome.replaced;
    }
  }
  for (const std::unique_ptr<Entry>& e : entries_) {
    if (!e->temp.empty()) e->discard();
  }
  entries_.clear();
  return outcome;
}

}  // namespace suite
