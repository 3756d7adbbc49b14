// SPDX-License-Identifier: MIT
// runhead (runheadw.cpp is runheadw: the same routine over the line-mode
// console module): asks for the document's running title, offering the stored one
// as the default, and stores the reply HTML-encoded as the one line of
// kvxtitle.rht. Accepting the default leaves the file untouched.
// Exit code 0 when the title was stored or left as it was; 1 after an
// error message and when the question is broken off.

#include <string>

#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "programs/runhead/runhead_run.h"

int main(int argc, char** argv) {
  const std::string help = runhead::help_text(
      "runhead",
      "Keys: typing replaces the default; Left, Right, Home, End, Backspace and\n"
      "Delete edit it; Up and Down browse earlier replies; Enter stores it;\n"
      "Ctrl-C or Esc Esc ends without storing.\n");
  // The run's dialogue, handed to the run: keys from standard input,
  // through the console module this program is built with.
  console::FdTerminal terminal(0);
  console::KeyEditor keys(terminal);
  console::Dialogue dialogue(keys);
  return suite::run_main(
      {"runhead", 1, help},
      [&dialogue](int argc, char** argv) { return runhead::runhead_run(dialogue, argc, argv); },
      argc, argv);
}
