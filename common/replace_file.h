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

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace suite
