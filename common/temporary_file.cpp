// SPDX-License-Identifier: MIT
#include "common/temporary_file.h"

#include <unistd.h>

#include "common/channels.h"
#include "common/file_system.h"

namespace suite {

// Makes a temporary file and hands it to a channel in two steps, so that the caller can set the
// file's mode on the bare descriptor in between.
int make_watched_temporary(const std::string& name, std::string& temp,
                           RemovedOnEndingSignal& watch) {
  // The file and the record of its name come into being together.
  EndingSignalsBlocked blocked;
  const int fd = make_temporary_beside(name, temp);
  if (fd >= 0 && !watch.watch(temp.c_str())) {
    ::close(fd);
    std::remove(temp.c_str());
    return -1;
  }
  return fd;
}

std::FILE* attach_temporary(int fd, bool mode_set, int32_t channel, const std::string& temp) {
  std::FILE* file = nullptr;
  if (!mode_set || (file = ::fdopen(fd, "wb")) == nullptr ||
      !channel_attach(channel, file, temp)) {
    // Once fdopen has succeeded the stream owns fd, so fclose alone closes it; a second close
    // could hit a reused number.
    if (file != nullptr) {
      std::fclose(file);
    } else {
      ::close(fd);
    }
    std::remove(temp.c_str());
    return nullptr;
  }
  return file;
}

}  // namespace suite
