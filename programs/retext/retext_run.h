// SPDX-License-Identifier: MIT
// retext's run: the command line, then retxt0 over the named files.
#pragma once

#include "programs/retext/retxt0.h"

namespace retext {

// Returns 0; a usage error and every other error end the run through
// suite::ProgramExit with exit code 1.
int retext_run(int argc, char** argv);

// The same, for a caller that watches the run or bounds its rewinds
// (Watch, programs/retext/retxt0.h).
int retext_run(int argc, char** argv, const Watch& watch);

}  // namespace retext
