// SPDX-License-Identifier: MIT
// retext's run: the command line, then retxt0 over the named files.
#pragma once

#include <cstdint>

namespace retext {

// Returns 0; a usage error and every other error end the run through
// suite::ProgramExit with exit code 1.
int retext_run(int argc, char** argv);

// The same, ending the run at its max_rewinds-th rewind (see retxt0).
int retext_run(int argc, char** argv, int32_t max_rewinds);

}  // namespace retext
