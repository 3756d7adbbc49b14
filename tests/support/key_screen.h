// SPDX-License-Identifier: MIT
// Test support: what the single-key question of the console library draws
// on the screen, for tests that compare a program's screen byte for byte.
#pragma once

#include <string>

namespace testsupport {

// The prompt field as the key question draws it: columns 1 to 79, then
// backspaces that put the cursor on the default column, two after the
// first colon.
inline std::string key_prompt(const std::string& field) {
  const std::size_t default_col = field.find(':') + 3;
  std::string shown = field;
  shown.resize(79, ' ');
  shown.append(80 - default_col, '\b');
  return shown;
}

}  // namespace testsupport
