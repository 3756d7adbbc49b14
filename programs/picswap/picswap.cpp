// SPDX-License-Identifier: MIT
// picswap: swaps gif images of a converted document for jpeg versions.
// Run without arguments in the document's folder, which holds the control
// file picswap.ind. It writes description files, rewritten pages (.newh)
// and the two scripts picswap2.bat and picswap2; it moves nothing itself.
// With --preview it asks nothing and writes only picswap-preview.html.

#include <string_view>

#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "programs/picswap/preview.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: picswap [--preview]\n"
    "Run in the folder of a converted document, which holds the control file\n"
    "picswap.ind. Asks for each new jpeg named there whether it is to replace\n"
    "its gif, then writes the rewritten pages (.newh), a description (.jpd)\n"
    "for each accepted jpeg and the move scripts picswap2 (csh) and\n"
    "picswap2.bat; it moves nothing itself (csh -f picswap2 does).\n"
    "  --preview  ask nothing and write only picswap-preview.html, which shows\n"
    "             each gif and its jpeg side by side\n"
    "Keys: y use the jpeg, n keep the gif, a use this and all further jpegs,\n"
    "q keep this and all further gifs.\n"
    "Exit status: 0 both scripts written (with --preview: the page); 1 an error\n"
    "stopped the run, and no script is left; 2 any other argument; 3 with\n"
    "--preview: the page written, and it shows an image that cannot be read.\n"
    "See man picswap.\n";

}  // namespace

int main(int argc, char** argv) {
  // The run's dialogue, handed to the run: keys from standard input,
  // through the console module this program is built with.
  console::FdTerminal terminal(0);
  console::KeyEditor keys(terminal);
  console::Dialogue dialogue(keys);
  return suite::run_main(
      {"picswap", 1, kHelp},
      [&dialogue](int argc, char** argv) { return picswap::picswap_command(dialogue, argc, argv); },
      argc, argv);
}
