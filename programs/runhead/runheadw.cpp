// SPDX-License-Identifier: MIT
// runheadw: runhead (runhead.cpp) over the line-mode console module, for
// consoles that cannot hand over single keys; the same routine, the same
// file, the same exit codes.

#include <string>

#include "common/program_exit.h"
#include "console/congnuw.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "programs/runhead/runhead_run.h"

int main(int argc, char** argv) {
  const std::string help =
      runhead::help_text("runheadw",
                         "The reply is read as a whole line, with the terminal's own echo and\n"
                         "editing: an empty line keeps the default shown in brackets, and a line\n"
                         "that holds Ctrl-C ends without storing.\n");
  // The run's dialogue, handed to the run: keys from standard input,
  // through the console module this program is built with.
  console::FdTerminal terminal(0);
  console::LineReader keys(terminal);
  console::Dialogue dialogue(keys);
  return suite::run_main(
      {"runheadw", 1, help},
      [&dialogue](int argc, char** argv) { return runhead::runhead_run(dialogue, argc, argv); },
      argc, argv);
}
