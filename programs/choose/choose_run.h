// SPDX-License-Identifier: MIT
// choose's run: the key set and prompt from the command line, one key
// asked for through inkey of the dialogue that main hands it.
#pragma once

#include "console/lib0.h"

namespace choose {

// The exit code of a run whose standard output failed: the user never saw
// the question, so no key position may stand for the answer, and 0, the
// code of every other error, reads as "any key pressed" to a script.
constexpr int kOutputFailed = 255;

// Returns the chosen key's position in the set, or 0 for the sets
// "anykey" and "akey"; a usage error and every other error end the run
// through suite::ProgramExit (exit code 0, or 1 with "akey").
int choose_run(console::Dialogue& dialogue, int argc, char** argv);

}  // namespace choose
