// SPDX-License-Identifier: MIT
// The two move scripts, picswap2.bat (channel 8 of the run's channels)
// and picswap2 (channel 9), written line for line in step: every event
// writes its batch lines first, then the same number of csh lines. Every
// csh line ends with a line feed; every batch line ends with
// kBatchLineEnd.
//
// Scripts is the one emitter of the run: no phase writes a script line.
// It writes every line from the decisions the phases handed on, in the
// order of the events: the first lines when it is made; the delete lines
// of every declined jpeg, in list order, once the questions are over
// (declined); and at the end (finish) the move lines of every changed
// page in list order, then the lines of every saved jpeg in list order,
// then the last lines.
// A failed write ends the run with
// "*** picswap: Unable to write to file?! Check disk!".
//
// The scripts are written under temporary names and put in place under
// their own names only at the end of a run that succeeds: a run that
// stops on the way, by an error or by a signal, leaves no script that
// could delete or move anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
  // The delete lines of every declined new jpeg of the table, in table
  // order.
  void declined(const JpegTable& table);
  // The move lines of every changed page, in list order, the lines of
  // every saved jpeg of the table, in table order, then end().
  void finish(const JpegTable& table, const std::vector<std::string>& changed_pages);
  // The six last lines of each script; then both are put in place.
  void end();

 private:
  suite::Channels& channels_;
  suite::PendingFile batch_;
  suite::PendingFile csh_;
};

// The lines of one event, which Scripts writes in their order.

// The delete lines of a new jpeg the user declined.
void scripts_declined(suite::Channels& channels, const JpegEntry& jpeg);

// The move lines of a changed page; page is its name through ".html".
void scripts_page(suite::Channels& channels, std::string_view page);

// A saved jpeg in the final pass: its move lines when jpgchg > 0, else its
// delete lines.
void scripts_saved(suite::Channels& channels, const JpegEntry& jpeg);

}  // namespace picswap
