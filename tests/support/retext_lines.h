// SPDX-License-Identifier: MIT
// The lines retext writes, as the end-to-end tests expect them: the engine's
// fatal line and the four-line summary of -v and -V.
#pragma once

#include <cstdio>
#include <string>

#include "tests/support/message_lines.h"

namespace testsupport {

// The summary, each number right-justified in 10 columns after its label.
inline std::string summary(int found, int changed, int failures, int unchanged) {
  char text[256];
  std::snprintf(text, sizeof text,
                "retext: Total strings found:  %10d\n"
                "        Total strings changed:%10d\n"
                "        String find failures: %10d\n"
                "        Unchanged strings:    %10d\n",
                found, changed, failures, unchanged);
  return text;
}

}  // namespace testsupport
