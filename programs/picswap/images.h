// SPDX-License-Identifier: MIT
// Reading the image list (images.pl, _images.pl or a document's
// NAMEimages.pl) record by record:
// each record is checked, reduced to its description and its gif name is
// matched against the jpeg table; accepted new jpegs that match get their
// description files.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "programs/picswap/picswap.h"

namespace picswap {

// Takes the description of table entry `entry`, an accepted new jpeg that
// was just matched, in place of its description file.
using KeepDescription = std::function<void(int32_t entry, std::string_view description)>;

// Without keep, every accepted new jpeg that is matched gets its
// description file; with it, no file is written and keep is told instead.
void read_image_list(Run& run, const KeepDescription& keep = {});

}  // namespace picswap
