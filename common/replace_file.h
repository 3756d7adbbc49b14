// SPDX-License-Identifier: MIT
// Replacing a file's whole content without risking the old one: the new
// content goes to a temporary file in the same folder, which is synced to
// the disc and renamed over the name only once it has been written and
// closed in full. On any failure the temporary file is removed and the old
// file stays as it was; a write past the file-size limit is such a
// failure, and a signal that ends the program meanwhile removes the
// temporary file first.
// The new file keeps the permission bits of the regular file it replaces
// (of a symbolic link's target), and its owner and group where the
// process may give them; a new name gets the umask's mode. Only a name
// that is not there is new: one that cannot be looked at (an I/O error, a
// loop of links) is not replaced (kCannotCreate).
// A name that leads to one of the process's open descriptors (/dev/stdout,
// /dev/fd/N, a link to one) is written to that descriptor, and a name that
// is a device, FIFO or socket (also through a symbolic link) is opened and
// written through: such names are never replaced nor deleted. What the
// name is, is told by what the open finds (file_system.h), so that a name
// swapped meanwhile never has the content written into another file. A symbolic
// link to anything else is itself replaced, and so is a name with other
// hard links; what the link pointed to, and the other names, keep the old
// content.
// On Windows the temporary file takes the name through MoveFileEx
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH); a read-only file
// is not replaced (a write failure), and the new file has the access
// rights that its folder gives a new file. A character device (NUL, CON)
// or a pipe is written through; no name leads to a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ending_signals.h"

namespace suite {

class Channels;

enum class ReplaceResult {
  kDone,
  kCannotCreate,  // no temporary file could be made beside the name
  kWriteFailed,   // writing, closing or renaming failed
};

// The temporary file is open on the run's channel while it is written, so
// that an exit on the way closes it with the other channels.
ReplaceResult replace_file(Channels& channels, const std::string& name, int32_t channel,
                           std::string_view content);

// Several files replaced together, their durability paid once: each new
// content is written to its temporary file beside its name as it comes
// (add), and put_in_place then pushes every temporary file to the disc,
// and only when all of them are there renames each over its name, with
// the ending signals held across the renames. Until then no name is
// touched: the destructor, an error on the way (discard) and a signal
// that ends the program remove every temporary file. Each replacement
// keeps the old file's mode as replace_file's does. A name of an open
// descriptor or of a special file is not replaced: add writes it through
// at once, as replace_file does.
// The temporary files stay open until they are put in place: a batch
// holds at most kCapacity of them (full), so that a run of many files
// stays far below the limit of open files; its caller puts the batch in
// place then and starts the next.
class ReplaceBatch {
 public:
  static constexpr std::size_t kCapacity = 256;

  // What put_in_place did: the number of names replaced, and on a failure
  // the name it failed at (the files after it keep their old content,
  // those before it have the new).
  struct Outcome {
    ReplaceResult result = ReplaceResult::kDone;
    std::size_t replaced = 0;
    std::string failed;
  };

  // Writes through channel for names that are written through; the
  // temporary files use streams of their own.
  ReplaceBatch(Channels& channels, int32_t channel);
  ~ReplaceBatch();
  ReplaceBatch(const ReplaceBatch&) = delete;
  ReplaceBatch& operator=(const ReplaceBatch&) = delete;

  // The new content of name; on a failure nothing of it is left behind.
  ReplaceResult add(const std::string& name, std::string_view content);
  bool full() const { return entries_.size() >= kCapacity; }
  std::size_t size() const { return entries_.size(); }
  Outcome put_in_place();
  // Removes every temporary file; no name is replaced.
  void discard();

 private:
  struct Entry;
  Channels& channels_;
  int32_t channel_;
  EndingSignalHandlers handlers_;
  FileSizeLimitAsWriteError limit_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

// For ReplaceBatch, the platform's part (replace_file_posix.cpp,
// replace_file_windows.cpp): flushes every stream and pushes what was
// written to them to the disc, together where the platform can do it at
// less cost than one file at a time. The place of the file where it
// failed (of a file system synced at once, its first file), or the number
// of files when all are on the disc.
std::size_t flush_together_to_disc(std::span<std::FILE* const> files);

}  // namespace suite
