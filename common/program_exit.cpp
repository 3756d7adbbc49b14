// SPDX-License-Identifier: MIT
#include "common/program_exit.h"

#include <cstdio>

#include "common/standard_descriptors.h"

namespace suite {

void program_exit(int code) {
  std::fflush(stdout);
  throw ProgramExit{code};
}

int run_main(int (*body)(int argc, char** argv), int argc, char** argv) {
  // Nothing the program writes may land in a file it opened itself.
  if (!open_closed_standard_descriptors()) return 1;
  try {
    return body(argc, argv);
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

}  // namespace suite
