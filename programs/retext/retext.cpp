// SPDX-License-Identifier: MIT
// retext: applies a substitutions file to one text file and writes the
// result to another.
//   retext substitutions_file in_file out_file [-{v|V}]

#include "common/program_exit.h"
#include "programs/retext/retext_run.h"

int main(int argc, char** argv) {
  return suite::run_main({"retext", 1}, retext::retext_run, argc, argv);
}
