// SPDX-License-Identifier: MIT
// The running-title editor's run: asks for the title with the stored one
// as the default and stores the reply in kvxtitle.rht. The console module
// linked beside it decides how the reply is read; main builds the dialogue
// over it and hands it to the run, which hands it to the title file's
// routines and the encoder.
#pragma once

#include <string>
#include <string_view>

#include "console/lib0.h"

namespace runhead {

// Exit code 0 when the title was stored or left as it was; errors end the
// run through suite::ProgramExit. The arguments are not looked at.
int runhead_run(console::Dialogue& dialogue, int argc, char** argv);

// What --help writes for the program of that name (runhead or runheadw):
// the same for both but for the paragraph on how the reply is typed.
std::string help_text(std::string_view program, std::string_view reply);

}  // namespace runhead
