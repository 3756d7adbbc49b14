// Replacing a file's whole content without risking the old one: the new
// content goes to a temporary file in the same folder, which is renamed
// over the name only once it has been written and closed in full. On any
// failure the temporary file is removed and the old file stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace suite {

enum class ReplaceResult {
  kDone,
  kCannotCreate,  // no temporary file could be made beside the name
  kWriteFailed,   // writing, closing or renaming failed
};

// The temporary file is open on the channel while it is written, so that
// an exit on the way closes it with the other channels.
ReplaceResult replace_file(const std::string& name, int32_t channel, std::string_view content);

}  // namespace suite
