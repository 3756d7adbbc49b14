// SPDX-License-Identifier: MIT
// The playground's engine: one retext run, as the command
//   retext subs input output [mode]
// makes it, over files of the module's in-memory folder. The script
// around the module (runretext.js) writes "subs" and "input" first and
// reads "output" and "stdout", the run's standard output, afterwards.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string_view>

#include "common/program_exit.h"
#include "programs/retext/retext_run.h"

extern "C" EMSCRIPTEN_KEEPALIVE int retext_web_run(const char* mode) {
  std::remove("output");
  if (std::freopen("stdout", "wb", stdout) == nullptr) return -1;
  char program[] = "retext";
  char subs[] = "subs";
  char input[] = "input";
  char output[] = "output";
  char flag[3] = {};
  std::string_view(mode).copy(flag, sizeof flag - 1);
  char* argv[] = {program, subs, input, output, flag, nullptr};
  const int argc = flag[0] != '\0' ? 5 : 4;
  // The command line is never "--help" nor "--version": no help text.
  const int code = suite::run_main({"retext", 1, ""}, retext::retext_run, argc, argv);
  std::fflush(stdout);
  return code;
}
