#include "common/program_exit.h"

#include <cstdio>

namespace suite {

void program_exit(int code) {
  std::fflush(stdout);
  throw ProgramExit{code};
}

}  // namespace suite
