// SPDX-License-Identifier: MIT
// The two move scripts, picswap2.bat (channel 8) and picswap2 (channel 9)
// of the run's channels,
// written line for line in step: every event writes its batch lines first,
// then the same number of csh lines. Every csh line ends with a line
// feed; every batch line ends with kBatchLineEnd.
// A failed write ends the run with
// "*** picswap: Unable to write to file?! Check disk!".
//
// The scripts are written under temporary names and put in place under
// their own names only at the end of a run that succeeds: a run that
// stops on the way, by an error or by a signal, leaves no script that
// could delete or move anything.
#pragma once

#include <string_view>

#include "common/channels.h"
#include "common/pending_file.h"
#include "programs/picswap/picswap.h"

namespace picswap {

// The line end of picswap2.bat: a line feed, as the scripts always had,
// except in the Windows build, where it is CR LF, since cmd finds labels
// and goto reliably only in a batch file with CR LF line ends. The csh
// script keeps the line feed everywhere. Chosen by CMake:
// scripts_line_end_posix.cpp or scripts_line_end_windows.cpp.
extern const std::string_view kBatchLineEnd;

// The two scripts of one run, from their first lines to their last.
// Destroyed before end() has put them in place, it removes them.
class Scripts {
 public:
  // Deletes old scripts of those names, makes both scripts under
  // temporary names on the run's channels, which outlive the scripts, and
  // writes their first lines.
  explicit Scripts(suite::Channels& channels);
  // The six last lines of each script; then both are put in place.
  void end();

 private:
  suite::Channels& channels_;
  suite::PendingFile batch_;
  suite::PendingFile csh_;
};

// The delete lines of a new jpeg the user declined.
void scripts_declined(suite::Channels& channels, const JpegEntry& jpeg);

// The move lines of a changed page; page is its name through ".html".
void scripts_page(suite::Channels& channels, std::string_view page);

// A saved jpeg in the final pass: its move lines when jpgchg > 0, else its
// delete lines.
void scripts_saved(suite::Channels& channels, const JpegEntry& jpeg);

}  // namespace picswap
