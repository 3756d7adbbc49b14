// SPDX-License-Identifier: MIT
// Fuzz target for a whole retext run in a scratch folder: its command line
// and the two files it reads. The driver's first-call state is reset
// before each run, as a new process would have it.
//
// Input layout, parts cut at "@@@@": the arguments, one a line (at most
// six); the file "s"; the file "i". A file "o" holding "old" is there
// before each run, so the usual command line is "s", "i", "o" and a flag.
//
// A rewind whose pass ends as it began ends the run by itself; one whose
// passes differ may run long (a text that grows by a byte a pass) or for
// ever (passes that take turns), as its writer asked, so every run here
// ends after kRewinds rewinds, as a stop test would end it.
//
// Every error exit is an orderly end with exit code 1. A fault is a crash
// or sanitizer report, another exit code, a run that ends with 1 and has
// replaced "o", or, when no argument holds a "/", a file made, changed or
// removed outside the folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/channels.h"
#include "common/output.h"
#include "common/program_exit.h"
#include "engine/dopair.h"
#include "engine/getsub.h"
#include "fuzz/support.h"
#include "programs/retext/retext_run.h"
#include "programs/retext/retxt0.h"

namespace {

fuzz::ScratchFolder scratch("retext_fuzz");

constexpr size_t kMaxArgs = 6;
constexpr int32_t kRewinds = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto part = fuzz::parts(data, size, 3);
  retext::set_rewind_limit_for_testing(kRewinds);
  fuzz::InScratch in_scratch(scratch);
  fuzz::write_file("s", part[1]);
  fuzz::write_file("i", part[2]);
  fuzz::write_file("o", "old");
  fuzz::Argv argv("retext", fuzz::lines(part[0], kMaxArgs));

  engine::dopair_reset_for_testing();
  engine::getsub_reset_for_testing();
  int code = 0;
  {
    suite::CaptureOutputForTesting capture;
    try {
      code = retext::retext_run(argv.argc(), argv.argv());
    } catch (const suite::ProgramExit& e) {
      code = e.code;
    }
  }
  suite::channel_close_all();
  if (code != 0 && code != 1) fuzz::broken("exit code other than 0 or 1");
  if (code == 1 && fuzz::read_file("o") != "old") fuzz::broken("error end replaced the output");
  if (part[0].find('/') == std::string_view::npos) scratch.check_nothing_outside();
  return 0;
}
