// SPDX-License-Identifier: MIT
// The jpeg lists of picswap.ind, the run's first phase, read right after
// its two header lines: the new list (each jpeg asked about at once) and
// the saved list (each with its saved description), every name checked
// before it is used. What the phase hands on is the Run's table: one entry
// per name in list order, each new jpeg's answer as its jpgsta, and the
// saved descriptions in jpbstr. It writes nothing: the declined jpegs'
// script lines are written from the table (scripts.h).
#pragma once

#include <string_view>

#include "programs/picswap/picswap.h"

namespace picswap {

// Checks one list line's name field and fills in the entry's jpgnam,
// jpglen, jpgpre and jpgnum; a bad or unsafe name ends the run naming it.
void check_jpeg_name(console::Dialogue& dialogue, const NameField& field, JpegEntry& jpeg);

// Reads both lists into run.table, up to the blank line that closes the
// saved list; the control file then stands at the page list. Every name
// is checked, also against the names before it (a name given twice ends
// the run), before the first new jpeg is asked about. askmod is the
// dialogue's mode at the start: '?' asks about every new jpeg, 'a' accepts
// them all without a word.
void read_jpeg_lists(Run& run, char askmod = '?');

}  // namespace picswap
