// SPDX-License-Identifier: MIT
// The line-mode console module: reads every reply as one whole line from
// standard input and leaves echo and line editing to the terminal, for
// consoles that cannot hand over single keys. It sets no terminal mode
// and keeps no history; its operations are those of console/module.h.
#pragma once

#include "console/module.h"

namespace console {

// Makes incon read its lines from fd instead of standard input; -1 brings
// back standard input. For tests only.
void set_line_input_fd_for_testing(int fd);

}  // namespace console
