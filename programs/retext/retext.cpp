// retext: applies a substitutions file to one text file and writes the
// result to another.
//   retext substitutions_file in_file out_file [-{v|V}]

#include <cstdint>
#include <string_view>

#include "common/program_exit.h"
#include "programs/retext/args1.h"
#include "programs/retext/retxt0.h"

namespace {

constexpr std::string_view kUsage = "Usage: retext substitutions_file in_file out_file [-{v|V}]";
constexpr int32_t kMaxArgs = 4;

int run(int argc, char** argv) {
  retext::ArgField fields[kMaxArgs];
  int32_t count = 0;
  retext::args(kMaxArgs, kUsage, argc, argv, count, fields);

  int32_t mode = retext::kSilent;
  if (count == 4) {
    const std::string_view flag = fields[3].used();
    if (flag == "-v") {
      mode = retext::kSummary;
    } else if (flag == "-V") {
      mode = retext::kReport;
    } else {
      retext::usage_exit(kUsage);
    }
  } else if (count != 3) {
    retext::usage_exit(kUsage);
  }
  retext::retxt0(fields[0].used(), fields[1].used(), fields[2].used(), mode);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return suite::run_main(run, argc, argv); }
