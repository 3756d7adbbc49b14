// SPDX-License-Identifier: MIT
// Matching the image list (images.pl, _images.pl or a document's
// NAMEimages.pl), the run's second phase, record by record: each record is
// checked, reduced to its description and its image name is matched
// against the jpeg table that the lists phase handed on. What the phase
// hands on is the same table with every matched jpeg's jpgsta set to its
// image's number, with the record's form, the image's type and its link;
// an accepted new jpeg's description goes, as it is matched, to where the
// caller says: its description file in a run, the preview's rows in a
// preview. The record in hand is the phase's own and goes with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "programs/picswap/picswap.h"

namespace picswap {

// Takes the description of table entry `entry`, `jpeg`, an accepted new
// jpeg that was just matched.
using KeepDescription =
    std::function<void(int32_t entry, const JpegEntry& jpeg, std::string_view description)>;

// What a run does with a description: writes it, through the run's
// channels, to the jpeg's description file (img3.jpd for img3.jpg),
// replacing an old one.
void write_description_file(suite::Channels& channels, const JpegEntry& jpeg,
                            std::string_view description);

// Reads the whole list and matches its records against run.table; every
// accepted new jpeg that is matched has its description handed to keep.
void read_image_list(Run& run, const KeepDescription& keep);

// As a run reads it: every description goes to its description file.
void read_image_list(Run& run);

// True when the table holds a matched jpeg: only then are the pages read.
bool any_matched(const JpegTable& table);

}  // namespace picswap
