// SPDX-License-Identifier: MIT
// The file kvxtitle.rht in the current folder: its first line holds the
// encoded running title that the document scripts read.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/channels.h"
#include "programs/runhead/entities.h"

namespace runhead {

constexpr std::string_view kTitleFile = "kvxtitle.rht";
constexpr int32_t kTitleChannel = 1;

// A stored line with anything from this column on is warned about as too
// long.
constexpr int32_t kTitleWarnColumn = 974;

// Reads the first line of kvxtitle.rht into line (blank-filled, at most
// 1024 columns) and returns the title's length: up to its last byte above
// a blank, 0 when there is no file or no title. An empty or blank line and
// a line that reaches kTitleWarnColumn are warned about; a file that cannot be
// read ends the program, and so does a name that is not a regular file (or
// a link to one), which is never opened to wait on.
int32_t read_title(suite::Channels& channels, TitleField& line);

// Stores the encoded title as the one line of kvxtitle.rht. The line goes
// to a new file in the same folder, which replaces the old one only once
// it has been written and closed in full: a failure ends the program and
// leaves the old file as it was.
void write_title(suite::Channels& channels, std::string_view encoded);

}  // namespace runhead
