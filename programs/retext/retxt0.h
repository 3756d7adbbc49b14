// SPDX-License-Identifier: MIT
// The body of a retext run: reads the input file whole, applies the
// substitutions file pair by pair through the engine (reopening it when a
// pair asks), writes the result when something changed, and prints the
// summary on request.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class PairObserver;
}

namespace retext {

// Run modes chosen by the fourth argument.
constexpr int32_t kSilent = 0;
constexpr int32_t kSummary = 1;  // -v
constexpr int32_t kReport = 2;   // -V: per-pair reports, then the summary

// What a caller other than the command asks of a run. With max_rewinds
// above 0 the run ends at that rewind as a stop test would end it, for a
// fuzz target whose runs must all end. An observer is told of every pair
// the run applies (engine/pair_observer.h), for the playground; what the
// run writes is as without it.
struct Watch {
  int32_t max_rewinds = 0;
  engine::PairObserver* observer = nullptr;
};

// The file names are passed with exactly their used length.
void retxt0(std::string_view sbname, std::string_view inname, std::string_view outname,
            int32_t mode, const Watch& watch = {});

// The same for several files, each replaced in place (retext -i): each
// file is read and the substitutions file is applied to it as in a run
// of its own; a changed file's new text waits in a batch of temporary
// files, which are synced together and renamed over their names after
// the last file (or once the batch is full, before the next file is
// read). A summary mode prints each file's name as a line of its own
// ("name:"), its per-pair reports and its summary, and after the last
// file "All N files, M changed:" and the summary of the totals over all
// files (M: the files replaced). An error in a file ends the run after
// its message with "retext: stopped at name: no file has been
// replaced.", or past a full batch (or at a failed rename) "...: only
// the first N files have been put in place.".
void retxtn(std::string_view sbname, std::span<const std::string_view> names, int32_t mode,
            const Watch& watch = {});

// The four summary lines for the given totals.
std::string summary_text(int64_t totfnd, int64_t totchg, int64_t totfal, int64_t totunc);

}  // namespace retext
