// SPDX-License-Identifier: MIT
// runhead (and runheadw, the same routine over the line-mode console
// module): asks for the document's running title, offering the stored one
// as the default, and stores the reply HTML-encoded as the one line of
// kvxtitle.rht. Accepting the default leaves the file untouched.
// Exit code 0 when the title was stored or left as it was; 1 after an
// error message and when the question is broken off.

#include <string_view>

#include "common/program_exit.h"
#include "programs/runhead/runhead_run.h"

namespace {

#define RUNHEAD_HELP_START                                                      \
  "Usage: " RUNHEAD_NAME                                                        \
  "\n"                                                                          \
  "Asks for the running title of the document in the current folder, with\n"    \
  "the title stored in kvxtitle.rht as the default, and stores the reply\n"     \
  "there HTML-encoded (Tom & Jerry as Tom &amp; Jerry). Enter on the default\n" \
  "leaves the file untouched; ? alone shows help.\n"
#define RUNHEAD_HELP_END                                                     \
  "Exit status: 0 the title stored or left as it was; 1 an error message,\n" \
  "the question broken off or the end of input.\n"                           \
  "See man " RUNHEAD_NAME ".\n"

// runhead reads key by key, runheadw whole lines: their keys differ.
constexpr std::string_view kKeyHelp = RUNHEAD_HELP_START
    "Keys: typing replaces the default; Left, Right, Home, End, Backspace and\n"
    "Delete edit it; Up and Down browse earlier replies; Enter stores it;\n"
    "Ctrl-C or Esc Esc ends without storing.\n" RUNHEAD_HELP_END;
constexpr std::string_view kLineHelp = RUNHEAD_HELP_START
    "The reply is read as a whole line, with the terminal's own echo and\n"
    "editing: an empty line keeps the default shown in brackets, and a line\n"
    "that holds Ctrl-C ends without storing.\n" RUNHEAD_HELP_END;
constexpr bool kLineMode = std::string_view(RUNHEAD_NAME) == "runheadw";

}  // namespace

int main(int argc, char** argv) {
  return suite::run_main({RUNHEAD_NAME, 1, kLineMode ? kLineHelp : kKeyHelp}, runhead::runhead_run,
                         argc, argv);
}
