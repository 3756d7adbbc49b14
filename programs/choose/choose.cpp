// SPDX-License-Identifier: MIT
// choose: asks the user to press one key of a set and returns the key's
// position in the set as the exit code.
//   choose choices "Prompt"
// The choices "anykey" and "akey" wait for any key (exit code 0). Every
// error ends with exit code 0, or 1 with the choices "akey". A run whose
// prompt could not be written ends with 255 and a line on standard error.

#include "common/program_exit.h"
#include "programs/choose/choose_run.h"

int main(int argc, char** argv) {
  return suite::run_main({"choose", choose::kOutputFailed}, choose::choose_run, argc, argv);
}
