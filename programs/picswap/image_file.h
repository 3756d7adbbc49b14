// SPDX-License-Identifier: MIT
// One image file of the document folder as the preview page describes
// it: whether it is there, its size in bytes and the pixel size it
// states. Only a regular file (or a link to one) is opened, and only its
// first bytes are read: a FIFO or a device of the name is not waited on.
// A name that is there but cannot be opened, looked at or read (no
// permission, a failing disc) is told apart from one that is not there.
#pragma once

#include <cstdint>
#include <string>

#include "programs/picswap/image_size.h"

namespace picswap {

struct ImageFile {
  std::string name;    // relative to the document folder, as linked
  bool found = false;  // a regular file that could be opened and read
  // Why a file of that name that is there could not be opened, looked at
  // or read, as the system says it ("Permission denied"); empty when found
  // or when there is no such file.
  std::string unreadable;
  int64_t bytes = 0;
  ImageSize size;
};

ImageFile look_at_image(const std::string& name);

}  // namespace picswap
