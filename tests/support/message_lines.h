// SPDX-License-Identifier: MIT
// The message lines the programs write, as the tests expect them: a line
// through the console library and the engine's fatal line.
#pragma once

#include <string>

namespace testsupport {

// A message line through the console library that begins with "*": the
// bell, the text, the line end.
inline std::string bell_line(const std::string& text) { return "\a" + text + "\n"; }

// The engine's fatal line: bell, "*** ", the message and ".".
inline std::string fatal_line(const std::string& message) {
  return bell_line("*** " + message + ".");
}

}  // namespace testsupport
