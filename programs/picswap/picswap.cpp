// SPDX-License-Identifier: MIT
// picswap: swaps gif images of a converted document for jpeg versions.
// Run without arguments in the document's folder, which holds the control
// file picswap.ind. It writes description files, rewritten pages (.newh)
// and the two scripts picswap2.bat and picswap2; it moves nothing itself.
// With --preview it asks nothing and writes only picswap-preview.html.

#include "common/program_exit.h"
#include "programs/picswap/preview.h"

int main(int argc, char** argv) {
  return suite::run_main({"picswap", 1}, picswap::picswap_command, argc, argv);
}
