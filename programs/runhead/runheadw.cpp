// SPDX-License-Identifier: MIT
// runheadw: runhead (runhead.cpp) over the line-mode console module, for
// consoles that cannot hand over single keys; the same routine, the same
// file, the same exit codes.

#include "common/program_exit.h"
#include "console/congnuw.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "programs/runhead/runhead_run.h"

int main(int argc, char** argv) {
  // The run's dialogue: keys from standard input, through the console
  // module this program is built with.
  console::FdTerminal terminal(0);
  console::LineReader keys(terminal);
  console::Dialogue dialogue(keys);
  const console::DialogueInUse in_use(dialogue);
  return suite::run_main({"runheadw", 1}, runhead::runhead_run, argc, argv);
}
