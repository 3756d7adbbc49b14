#include "common/program_exit.h"

#include <cstdio>

namespace suite {

void program_exit(int code) {
  std::fflush(stdout);
  throw ProgramExit{code};
}

int run_main(int (*body)(int argc, char** argv), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

}  // namespace suite
