// SPDX-License-Identifier: MIT
// The one way out of a program after an error or a chosen early end.
// The routine that decides to end writes its message first, then throws
// ProgramExit; each main catches it and returns the code, so that files
// and the terminal mode are released by their owners on the way out and
// tests can observe the end in-process.
#pragma once

#include <functional>
#include <string_view>

namespace suite {

struct ProgramExit {
  int code;
};

// Flushes standard output and throws ProgramExit{code}.
[[noreturn]] void program_exit(int code);

// The program's name for a message on standard error and for --version,
// the exit code that tells a run whose standard output failed, and what
// --help writes.
struct ProgramName {
  const char* name;
  int output_failed_code;
  std::string_view help;
};

// Runs a program's body (which main may bind to what it built, such as
// its dialogue) and returns its result, or the code of the
// ProgramExit that ended it: the whole of each program's main. A closed
// standard input, output or error is opened on /dev/null first (exit
// code 1 when that fails). A command line of "--help" or "--version"
// alone is answered instead of running the body, with exit code 0
// (common/help.h). A run whose standard output failed on the way
// ends with a line on standard error and program.output_failed_code
// instead (common/standard_descriptors.h).
int run_main(ProgramName program, const std::function<int(int argc, char** argv)>& body, int argc,
             char** argv);
inline int run_main(ProgramName program, int (*body)(int argc, char** argv), int argc,
                    char** argv) {
  return run_main(program, std::function<int(int, char**)>(body), argc, argv);
}

}  // namespace suite
