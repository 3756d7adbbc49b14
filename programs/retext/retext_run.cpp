// SPDX-License-Identifier: MIT
#include "programs/retext/retext_run.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "programs/retext/args1.h"
#include "programs/retext/retxt0.h"

namespace retext {
namespace {

constexpr std::string_view kUsage = "Usage: retext substitutions_file in_file out_file [-{v|V}]";
constexpr std::string_view kInPlaceUsage = "Usage: retext -i substitutions_file file... [-{v|V}]";
constexpr int32_t kMaxArgs = 4;
// The first argument that chooses the in-place form; a substitutions file
// of this name is given as "./-i".
constexpr std::string_view kInPlaceFlag = "-i";

// The mode a last argument asks for, or -1 when it is no mode flag.
int32_t mode_of(std::string_view flag) {
  if (flag == "-v") return kSummary;
  if (flag == "-V") return kReport;
  return -1;
}

// retext -i substitutions_file file... [-{v|V}]
int in_place_run(int argc, char** argv, const Watch& watch) {
  const int32_t maxcnt = argc - 1;
  std::vector<ArgField> fields(static_cast<size_t>(maxcnt));
  int32_t count = 0;
  args(maxcnt, kInPlaceUsage, argc, argv, count, fields.data());
  int32_t mode = count >= 3 ? mode_of(fields[count - 1].used()) : -1;
  int32_t last = count;  // one past the last file name
  if (mode >= 0) {
    --last;
  } else {
    mode = kSilent;
  }
  if (last < 3) usage_exit(kInPlaceUsage);
  std::vector<std::string_view> names;
  for (int32_t i = 2; i < last; ++i) names.push_back(fields[i].used());
  retxtn(fields[1].used(), names, mode, watch);
  return 0;
}

}  // namespace

int retext_run(int argc, char** argv) { return retext_run(argc, argv, Watch{}); }

int retext_run(int argc, char** argv, const Watch& watch) {
  if (argc > 1 && used_part(argv[1]) == kInPlaceFlag) return in_place_run(argc, argv, watch);
  ArgField fields[kMaxArgs];
  int32_t count = 0;
  args(kMaxArgs, kUsage, argc, argv, count, fields);
  int32_t mode = kSilent;
  if (count == 4) {
    mode = mode_of(fields[3].used());
    if (mode < 0) usage_exit(kUsage);
  } else if (count != 3) {
    usage_exit(kUsage);
  }
  retxt0(fields[0].used(), fields[1].used(), fields[2].used(), mode, watch);
  return 0;
}

}  // namespace retext
