// SPDX-License-Identifier: MIT
#include "common/temporary_file.h"

#include "common/channels.h"
#include "common/file_system.h"

namespace suite {

int make_watched_temporary(const std::string& name, std::string& temp,
                           RemovedOnEndingSignal& watch) {
  // The file and the record of its name come into being together.
  EndingSignalsBlocked blocked;
  const int fd = make_temporary_beside(name, temp);
  if (fd >= 0 && !watch.watch(temp.c_str())) {
    close_descriptor(fd);
    std::remove(temp.c_str());
    return -1;
  }
  return fd;
}

std::FILE* attach_temporary(Channels& channels, int fd, bool mode_set, int32_t channel,
                            const std::string& temp) {
  if (!mode_set) close_descriptor(fd);
  if (!mode_set || !channels.attach_descriptor(channel, fd, "wb", temp)) {
    std::remove(temp.c_str());
    return nullptr;
  }
  return channels.file(channel);
}

}  // namespace suite
