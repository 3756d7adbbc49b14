// SPDX-License-Identifier: MIT
// Reading picswap.ind, which stays open on its channel for the whole run.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/channels.h"

namespace picswap {

struct Run;

// Opens picswap.ind on its channel of run.channels, where it stays open, and reads its two
// header lines into run.imgpfx and run.dirdel; a missing file or a bad
// header line ends the run. Line 1 is "*", "_" (only its first character
// counts) or a document's name as the prefix of the image list.
void open_control(Run& run);

// Reads the next line of the control file into field[0..width-1]: columns
// beyond width are ignored and a shorter line is padded with blanks.
// Returns false at the end of the file (no line read). A read error ends
// the run with "*** picswap: Unable to read input file picswap.ind?!".
bool read_control_line(const suite::Channels& channels, int32_t width, char* field);

// True when the field holds only blanks.
bool blank_field(std::string_view field);

}  // namespace picswap
