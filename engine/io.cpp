// SPDX-License-Identifier: MIT
#include "engine/io.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/file_system.h"
#include "common/replace_file.h"
#include "engine/fatal.h"
#include "engine/getchr.h"

namespace engine {
namespace {

// Whether the named file exists; a failure of the test itself ends the
// program.
bool file_exists(const std::string& name) {
  const suite::NodeKind kind = suite::node_kind(name, true);
  if (kind == suite::NodeKind::kUnknown) fatal2("Disk error looking for file ", name);
  return kind != suite::NodeKind::kNone;
}

void open_on_channel(suite::Channels& channels, const std::string& name, int32_t channel,
                     const char* mode) {
  if (!channels.open(channel, name, mode)) fatal2("Unable to open file ", name);
}

// Bytes 1..count to the channel in one write; false when any byte fails.
bool put_all(const suite::Channels& channels, int32_t channel, int32_t count,
             const uint8_t* array) {
  std::FILE* file = channels.file(channel);
  if (file == nullptr) return false;
  return count <= 0 ||
         std::fwrite(array, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count);
}

// Writes the new content of a named file; a failed write never loses the
// old file nor leaves a partial one under the name.
void write_named(suite::Channels& channels, const std::string& name, int32_t channel, int32_t count,
                 const uint8_t* array) {
  file_exists(name);  // the existence test and its message, as for openwu
  const std::string_view content(reinterpret_cast<const char*>(array),
                                 static_cast<size_t>(std::max(count, 0)));
  switch (suite::replace_file(channels, name, channel, content)) {
    case suite::ReplaceResult::kDone:
      return;
    case suite::ReplaceResult::kCannotCreate:
      fatal2("Unable to open file ", name);
    case suite::ReplaceResult::kWriteFailed:
      fatal2("Error writing to file ", name);
  }
}

}  // namespace

void openru(suite::Channels& channels, std::string_view name, int32_t channel) {
  const std::string path(name);
  if (!file_exists(path)) fatal2("File not found: ", path);
  open_on_channel(channels, path, channel, "rb");
}

void openwu(suite::Channels& channels, std::string_view name, int32_t channel) {
  const std::string path(name);
  if (file_exists(path)) {
    open_on_channel(channels, path, channel, "rb");
    if (!channels.close_delete(channel)) fatal2("Unable to delete the old file ", path);
  }
  open_on_channel(channels, path, channel, "wb");
}

void closu(suite::Channels& channels, int32_t channel, std::string_view name) {
  if (!channels.close(channel)) fatal2("Disk error closing file ", name);
}

void readfu(suite::Channels& channels, std::string_view name, int32_t channel, int32_t capacity,
            int32_t& count, uint8_t* array) {
  openru(channels, name, channel);
  // The whole file in one read of up to capacity bytes: the array is never
  // written past its capacity. One byte more makes the file too big; a
  // read error before the end of the file is an error either way.
  std::FILE* file = channels.file(channel);
  count =
      static_cast<int32_t>(std::fread(array, 1, static_cast<size_t>(std::max(capacity, 0)), file));
  if (std::ferror(file)) fatal2("Error reading file ", name);
  if (count == std::max(capacity, 0)) {
    uint8_t byte = 0;
    const int32_t result = getchr(channels, channel, byte);
    if (result == 2) fatal2("Error reading file ", name);
    if (result == 0) fatal2("File is too big to process: ", name);
  }
  closu(channels, channel, name);
}

void writfu(suite::Channels& channels, std::string_view name, int32_t namlen, int32_t channel,
            int32_t /*capacity*/, int32_t count, const uint8_t* array) {
  if (namlen > 0) {
    const size_t used = std::min(name.size(), static_cast<size_t>(namlen));
    write_named(channels, std::string(name.substr(0, used)), channel, count, array);
    return;
  }
  bool ok = put_all(channels, channel, count, array);
  if (ok && namlen == -1) ok = channels.close(channel);
  if (!ok) fatali("Unable to close a file.  Check free disk space.  I/O: ", channel);
}

}  // namespace engine
