// SPDX-License-Identifier: MIT
// Standard output for every program of the suite: all messages, prompts,
// echoes and reports go here, nothing to the error stream. A write that
// does not end with a line end is flushed at once so that a prompt is on
// the screen before the program waits for a key.
#pragma once

#include <string>
#include <string_view>

namespace suite {

void write_out(std::string_view bytes);
void write_out(char byte);

// While one exists, write_out appends to it instead of standard output.
// For in-process tests only; captures do not nest.
class CaptureOutputForTesting {
 public:
  CaptureOutputForTesting();
  ~CaptureOutputForTesting();
  CaptureOutputForTesting(const CaptureOutputForTesting&) = delete;
  CaptureOutputForTesting& operator=(const CaptureOutputForTesting&) = delete;
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  friend void write_out(std::string_view bytes);
  std::string text_;
};

}  // namespace suite
