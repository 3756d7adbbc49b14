// SPDX-License-Identifier: MIT
// agecheck: tells a script by its exit code whether one file was modified
// later than another.
//   agecheck file1 file2
// Exit code 0: file1 is not newer than file2; 1: file1 is newer, or file2
// does not exist; 2: usage error or any other error, with a message line
// that begins with one blank (when that line cannot be written, a line on
// standard error tells of it).

#include <string_view>

#include "common/help.h"
#include "common/standard_descriptors.h"
#include "programs/agecheck/agecheck_run.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: agecheck file1 file2\n"
    "Tells by the exit status whether file1 was modified later than file2, in\n"
    "whole seconds; a missing file2 counts as older than any file1.\n"
    "Exit status: 0 file1 is not newer than file2; 1 file1 is newer, or file2\n"
    "does not exist; 2 a usage error or any other error (a message line).\n"
    "See man agecheck.\n";

}  // namespace

int main(int argc, char** argv) {
  if (!suite::open_closed_standard_descriptors()) return agecheck::kError;
  const int code = suite::answered_help_or_version("agecheck", kHelp, argc, argv)
                       ? 0
                       : agecheck::agecheck_run(argc, argv);
  return suite::exit_code_after_output("agecheck", code, agecheck::kError);
}
