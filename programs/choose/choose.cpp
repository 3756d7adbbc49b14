// SPDX-License-Identifier: MIT
// choose: asks the user to press one key of a set and returns the key's
// position in the set as the exit code.
//   choose choices "Prompt"
// The choices "anykey" and "akey" wait for any key (exit code 0). Every
// error ends with exit code 0, or 1 with the choices "akey". A run whose
// prompt could not be written ends with 255 and a line on standard error.

#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "programs/choose/choose_run.h"

int main(int argc, char** argv) {
  // The run's dialogue: keys from standard input, through the console
  // module this program is built with.
  console::FdTerminal terminal(0);
  console::KeyEditor keys(terminal);
  console::Dialogue dialogue(keys);
  const console::DialogueInUse in_use(dialogue);
  return suite::run_main({"choose", choose::kOutputFailed}, choose::choose_run, argc, argv);
}
