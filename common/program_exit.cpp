// SPDX-License-Identifier: MIT
#include "common/program_exit.h"

#include <cstdio>

#include "common/help.h"
#include "common/standard_descriptors.h"

namespace suite {

void program_exit(int code) {
  std::fflush(stdout);
  throw ProgramExit{code};
}

int run_main(ProgramName program, const std::function<int(int argc, char** argv)>& body, int argc,
             char** argv) {
  // Nothing the program writes may land in a file it opened itself.
  if (!open_closed_standard_descriptors()) return 1;
  int code = 0;
  if (answered_help_or_version(program.name, program.help, argc, argv)) {
    return exit_code_after_output(program.name, code, program.output_failed_code);
  }
  try {
    code = body(argc, argv);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  return exit_code_after_output(program.name, code, program.output_failed_code);
}

}  // namespace suite
