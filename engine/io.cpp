// SPDX-License-Identifier: MIT
#include "engine/io.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "common/channels.h"
#include "common/replace_file.h"
#include "engine/fatal.h"
#include "engine/getchr.h"

namespace engine {
namespace {

// Whether the named file exists; a failure of the test itself ends the
// program.
bool file_exists(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  fatal2("Disk error looking for file ", name);
}

void open_on_channel(const std::string& name, int32_t channel, const char* mode) {
  std::FILE* file = std::fopen(name.c_str(), mode);
  if (file == nullptr || !suite::channel_attach(channel, file, name)) {
    if (file != nullptr) std::fclose(file);
    fatal2("Unable to open file ", name);
  }
}

// Bytes 1..count to the channel in one write; false when any byte fails.
bool put_all(int32_t channel, int32_t count, const uint8_t* array) {
  std::FILE* file = suite::channel_file(channel);
  if (file == nullptr) return false;
  return count <= 0 ||
         std::fwrite(array, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count);
}

// Writes the new content of a named file; a failed write never loses the
// old file nor leaves a partial one under the name.
void write_named(const std::string& name, int32_t channel, int32_t count, const uint8_t* array) {
  file_exists(name);  // the existence test and its message, as for openwu
  const std::string_view content(reinterpret_cast<const char*>(array),
                                 static_cast<size_t>(std::max(count, 0)));
  switch (suite::replace_file(name, channel, content)) {
    case suite::ReplaceResult::kDone:
      return;
    case suite::ReplaceResult::kCannotCreate:
      fatal2("Unable to open file ", name);
    case suite::ReplaceResult::kWriteFailed:
      fatal2("Error writing to file ", name);
  }
}

}  // namespace

void openru(std::string_view name, int32_t channel) {
  const std::string path(name);
  if (!file_exists(path)) fatal2("File not found: ", path);
  open_on_channel(path, channel, "rb");
}

void openwu(std::string_view name, int32_t channel) {
  const std::string path(name);
  if (file_exists(path)) {
    open_on_channel(path, channel, "rb");
    if (!suite::channel_close_delete(channel)) fatal2("Unable to delete the old file ", path);
  }
  open_on_channel(path, channel, "wb");
}

void closu(int32_t channel, std::string_view name) {
  if (!suite::channel_close(channel)) fatal2("Disk error closing file ", name);
}

void readfu(std::string_view name, int32_t channel, int32_t capacity, int32_t& count,
            uint8_t* array) {
  openru(name, channel);
  // The whole file in one read of up to capacity bytes: the array is never
  // written past its capacity. One byte more makes the file too big; a
  // read error before the end of the file is an error either way.
  std::FILE* file = suite::channel_file(channel);
  count =
      static_cast<int32_t>(std::fread(array, 1, static_cast<size_t>(std::max(capacity, 0)), file));
  if (std::ferror(file)) fatal2("Error reading file ", name);
  if (count == std::max(capacity, 0)) {
    uint8_t byte = 0;
    const int32_t result = getchr(channel, byte);
    if (result == 2) fatal2("Error reading file ", name);
    if (result == 0) fatal2("File is too big to process: ", name);
  }
  closu(channel, name);
}

void writfu(std::string_view name, int32_t namlen, int32_t channel, int32_t /*capacity*/,
            int32_t count, const uint8_t* array) {
  if (namlen > 0) {
    const size_t used = std::min(name.size(), static_cast<size_t>(namlen));
    write_named(std::string(name.substr(0, used)), channel, count, array);
    return;
  }
  bool ok = put_all(channel, count, array);
  if (ok && namlen == -1) ok = suite::channel_close(channel);
  if (!ok) fatali("Unable to close a file.  Check free disk space.  I/O: ", channel);
}

}  // namespace engine
