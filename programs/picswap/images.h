// SPDX-License-Identifier: MIT
// Reading the image list (images.pl or _images.pl) record by record:
// each record is checked, reduced to its description and its gif name is
// matched against the jpeg table; accepted new jpegs that match get their
// description files.
#pragma once

#include "programs/picswap/picswap.h"

namespace picswap {

void read_image_list(Run& run);

}  // namespace picswap
