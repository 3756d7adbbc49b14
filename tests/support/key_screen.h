// SPDX-License-Identifier: MIT
// Test support: what the console library draws on the screen, a prompt
// line and the single-key question, for tests that compare a program's
// screen byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string bs(std::size_t n) { return std::string(n, '\b'); }

// A prompt line as the console first draws it: columns 1 to 79, then
// backspaces back to the start column p0.
inline std::string drawn(std::string_view prompt, std::size_t p0) {
  std::string text(prompt);
  text.resize(79, ' ');
  return text + bs(80 - p0);
}

// The prompt field as the key question draws it: the cursor on the
// default column, two after the first colon.
inline std::string key_prompt(const std::string& field) {
  return drawn(field, field.find(':') + 3);
}

}  // namespace testsupport
