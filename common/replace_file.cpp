// SPDX-License-Identifier: MIT
#include "common/replace_file.h"

#include <cstdio>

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

}  // namespace

ReplaceResult replace_file(Channels& channels, const std::string& name, int32_t channel,
                           std::string_view content) {
  const DescriptorName descriptor = descriptor_named(name);
  if (descriptor.is_descriptor) {
    return write_to_descriptor(channels, descriptor.fd, name, channel, content);
  }
  // A device, FIFO or socket, also through a symbolic link, is written
  // through, never replaced nor deleted; it is told by what was opened.
  const WriteThrough through = open_to_write_through(name, true);
  if (through.special) return write_to(channels, through.fd, name, channel, content);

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

}  // namespace suite
