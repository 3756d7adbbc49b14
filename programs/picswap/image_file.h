// SPDX-License-Identifier: MIT
// One image file of the document folder as the preview page describes
// it: whether it is there, its size in bytes and the pixel size it
// states. Only a regular file (or a link to one) is opened, and only its
// first bytes are read: a FIFO or a device of the name is not waited on.
#pragma once

#include <cstdint>
#include <string>

#include "programs/picswap/image_size.h"

namespace picswap {

struct ImageFile {
  std::string name;    // relative to the document folder, as linked
  bool found = false;  // a regular file that could be opened
  int64_t bytes = 0;
  ImageSize size;
};

ImageFile look_at_image(const std::string& name);

}  // namespace picswap
