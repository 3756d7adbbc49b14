// SPDX-License-Identifier: MIT
// runhead (and runheadw, the same routine over the line-mode console
// module): asks for the document's running title, offering the stored one
// as the default, and stores the reply HTML-encoded as the one line of
// kvxtitle.rht. Accepting the default leaves the file untouched.
// Exit code 0 when the title was stored or left as it was; 1 after an
// error message and when the question is broken off.

#include "common/program_exit.h"
#include "programs/runhead/runhead_run.h"

int main(int argc, char** argv) {
  return suite::run_main({RUNHEAD_NAME, 1}, runhead::runhead_run, argc, argv);
}
