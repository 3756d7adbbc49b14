// SPDX-License-Identifier: MIT
// The body of a retext run: reads the input file whole, applies the
// substitutions file pair by pair through the engine (reopening it when a
// pair asks), writes the result when something changed, and prints the
// summary on request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace retext {

// Run modes chosen by the fourth argument.
constexpr int32_t kSilent = 0;
constexpr int32_t kSummary = 1;  // -v
constexpr int32_t kReport = 2;   // -V: per-pair reports, then the summary

// The file names are passed with exactly their used length. With
// max_rewinds above 0 the run ends at that rewind as a stop test would end
// it, for a fuzz target whose runs must all end.
void retxt0(std::string_view sbname, std::string_view inname, std::string_view outname,
            int32_t mode, int32_t max_rewinds = 0);

// The four summary lines for the given totals.
std::string summary_text(int32_t totfnd, int32_t totchg, int32_t totfal, int32_t totunc);

}  // namespace retext
