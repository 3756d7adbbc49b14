// SPDX-License-Identifier: MIT
#include "programs/retext/retext_run.h"

#include <cstdint>
#include <string_view>

#include "programs/retext/args1.h"
#include "programs/retext/retxt0.h"

namespace retext {
namespace {

constexpr std::string_view kUsage = "Usage: retext substitutions_file in_file out_file [-{v|V}]";
// Three file names and the optional flag; args ends the run on a fifth argument before fields
// could overflow.
constexpr int32_t kMaxArgs = 4;

}  // namespace

int retext_run(int argc, char** argv) { return retext_run(argc, argv, 0); }

int retext_run(int argc, char** argv, int32_t max_rewinds) {
  ArgField fields[kMaxArgs];
  int32_t count = 0;
  args(kMaxArgs, kUsage, argc, argv, count, fields);

  int32_t mode = kSilent;
  if (count == 4) {
    // Compared whole and by case: "-v " still matches, since used() drops trailing blanks, but
    // "-vV" gets the usage line.
    const std::string_view flag = fields[3].used();
    if (flag == "-v") {
      mode = kSummary;
    } else if (flag == "-V") {
      mode = kReport;
    } else {
      usage_exit(kUsage);
    }
  } else if (count != 3) {
    // Also reached with no arguments at all, where args returns quietly with count 0.
    usage_exit(kUsage);
  }
  retxt0(fields[0].used(), fields[1].used(), fields[2].used(), mode, max_rewinds);
  return 0;
}

}  // namespace retext
