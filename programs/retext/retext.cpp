// SPDX-License-Identifier: MIT
// retext: applies a substitutions file to one text file and writes the
// result to another.
//   retext substitutions_file in_file out_file [-{v|V}]

#include <string_view>

#include "common/program_exit.h"
#include "programs/retext/retext_run.h"

namespace {

// The usage lines here repeat kUsage and kInPlaceUsage of retext_run.cpp, and the 900000 is plain
// text that does not follow RetextStore::bufsiz, so a change there must be made here too. out_file
// may name in_file because retxt0 reads the whole text before it writes.
constexpr std::string_view kHelp =
    "Usage: retext substitutions_file in_file out_file [-{v|V}]\n"
    "Applies the pairs of substitutions_file, one after the other, to the text\n"
    "of in_file and writes the result to out_file, but only when at least one\n"
    "string was changed.\n"
    "  substitutions_file  the pairs, in the pattern language of retext(5)\n"
    "  in_file             the text, read whole (at most 900000 bytes)\n"
    "  out_file            where the result goes; it may name in_file\n"
    "  -v                  print the summary of the run at its end\n"
    "  -V                  print a report for every pair, then the summary\n"
    "   or: retext -i substitutions_file file... [-{v|V}]\n"
    "Applies the pairs to each file in turn, as a run of its own, and replaces\n"
    "the file in place when something in it changed.\n"
    "Exit status: 0 the run finished; 1 a usage error or any other error (its\n"
    "message on standard output).\n"
    "See man retext, and man 5 retext for the pattern language.\n";

}  // namespace

// A finished run returns 0 and an error leaves retext_run as a suite::ProgramExit with code 1, the
// two statuses kHelp lists.
int main(int argc, char** argv) {
  // retext_run is overloaded; the form without a Watch runs with a default one.
  return suite::run_main({"retext", 1, kHelp}, retext::retext_run, argc, argv);
}
