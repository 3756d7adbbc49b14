// SPDX-License-Identifier: MIT
// agecheck: tells a script by its exit code whether one file was modified
// later than another.
//   agecheck file1 file2
// Exit code 0: file1 is not newer than file2; 1: file1 is newer, or file2
// does not exist; 2: usage error or any other error, with a message line
// that begins with one blank (when that line cannot be written, a line on
// standard error tells of it).

#include "common/standard_descriptors.h"
#include "programs/agecheck/agecheck_run.h"

int main(int argc, char** argv) {
  if (!suite::open_closed_standard_descriptors()) return agecheck::kError;
  return suite::exit_code_after_output("agecheck", agecheck::agecheck_run(argc, argv),
                                       agecheck::kError);
}
