// SPDX-License-Identifier: MIT
// choose: asks the user to press one key of a set and returns the key's
// position in the set as the exit code.
//   choose choices "Prompt"
// The choices "anykey" and "akey" wait for any key (exit code 0). Every
// error ends with exit code 0, or 1 with the choices "akey". A run whose
// prompt could not be written ends with 255 and a line on standard error.

#include <string_view>

#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "programs/choose/choose_run.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: choose choices \"Prompt\"\n"
    "Shows the prompt and waits for one key of choices, without Enter; the\n"
    "exit status is the key's position in choices, counting from 1.\n"
    "  choices  the keys that may be pressed, one character each, as yn;\n"
    "           anykey and akey take any key\n"
    "  Prompt   the text to show; it may end in a colon, a blank and a default\n"
    "           key, which Enter chooses\n"
    "Keys: a key of choices answers, a letter in either case unless choices\n"
    "hold both small and capital ones; Ctrl-C or Esc Esc ends the question.\n"
    "Exit status: the key's position; 0 for anykey or akey, a usage error, an\n"
    "error message, Ctrl-C, Esc Esc or the end of input (1 with akey); 255\n"
    "when standard output failed.\n"
    "See man choose.\n";

}  // namespace

int main(int argc, char** argv) {
  // The run's dialogue, handed to the run: keys from standard input,
  // through the console module this program is built with.
  console::FdTerminal terminal(0);
  console::KeyEditor keys(terminal);
  console::Dialogue dialogue(keys);
  return suite::run_main(
      {"choose", choose::kOutputFailed, kHelp},
      [&dialogue](int argc, char** argv) { return choose::choose_run(dialogue, argc, argv); }, argc,
      argv);
}
