// SPDX-License-Identifier: MIT
// picswap: swaps gif images of a converted document for jpeg versions.
// Run without arguments in the document's folder, which holds the control
// file picswap.ind. It writes description files, rewritten pages (.newh)
// and the two scripts picswap2.bat and picswap2; it moves nothing itself.
// With --preview it asks nothing and writes only picswap-preview.html.

#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "programs/picswap/preview.h"

int main(int argc, char** argv) {
  // The run's dialogue: keys from standard input, through the console
  // module this program is built with.
  console::FdTerminal terminal(0);
  console::KeyEditor keys(terminal);
  console::Dialogue dialogue(keys);
  const console::DialogueInUse in_use(dialogue);
  return suite::run_main({"picswap", 1}, picswap::picswap_command, argc, argv);
}
