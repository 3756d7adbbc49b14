// SPDX-License-Identifier: MIT
// A new file written under a temporary name beside its own name and put
// in place under that name only once it is complete, so that a file cut
// short by an error or a signal is never found under the name. Until
// then the destructor removes the temporary file, and so does a signal
// that ends the program (common/ending_signals.h). Its writer makes a
// write past the file-size limit fail as a write error
// (FileSizeLimitAsWriteError), so that it can say so.
// A device, FIFO or socket of that name is not replaced: the complete
// file is written through it. Which it is, is decided by what the name
// opens when the file is put in place, and a symbolic link of the name is
// never followed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "common/ending_signals.h"

namespace suite {

class Channels;

class PendingFile {
 public:
  PendingFile();
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Makes the temporary file beside name, with the permissions a new
  // file gets, and leaves it open for writing on the run's channel, whose
  // table must outlive this file. False when it cannot be made.
  bool open(Channels& channels, const std::string& name, int32_t channel);
  // Pushes what was written to the disk and closes the channel. False on
  // a failure.
  bool complete();
  // Puts the completed file under its name (renamed over it, or written
  // through a special file). False on a failure; the temporary file is
  // gone either way.
  bool put_in_place();
  // The same for several completed files, all of them or none: the
  // special files are written through first, then the others are renamed
  // with the ending signals held across every rename, and when one rename
  // fails the files already renamed are removed again. False on a
  // failure; the temporary files are gone either way.
  friend bool put_in_place_together(std::span<PendingFile* const> files);
  // Closes the channel if it is still open and removes the temporary
  // file, if there is one.
  void discard();

 private:
  std::string name_;
  std::string temp_;              // empty when there is no temporary file
  Channels* channels_ = nullptr;  // the table that holds the channel
  int32_t channel_ = 0;
  std::FILE* file_ = nullptr;     // open on the channel until complete
  bool written_through_ = false;  // put in place through a special file
  EndingSignalHandlers handlers_;
  RemovedOnEndingSignal watch_;
};

bool put_in_place_together(std::span<PendingFile* const> files);

}  // namespace suite
