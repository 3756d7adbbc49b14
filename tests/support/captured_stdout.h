// SPDX-License-Identifier: MIT
// Test support: catches what the process writes to standard output while
// a test calls a program's routines in-process. Descriptor 1 itself is
// put onto a scratch file (dup, dup2), so the bytes are those the routines
// write to the real descriptor, through the C stream and the platform's
// output path alike; a redirected descriptor is no console, so on Windows
// they take the plain path, as they do into a pipe or a file. The POSIX
// and the Windows part of the descriptor calls are
// captured_stdout_posix.cpp and captured_stdout_windows.cpp.
// What the test framework writes while a capture is open (a failing
// assertion's text) goes past it to the real standard output: the test
// programs' main (test_main.cpp) hands it through passed_on().
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// While one exists, standard output goes to its scratch file; text() is
// all that was written since it was made. Captures do not nest.
class CapturedStdout {
 public:
  CapturedStdout();
  ~CapturedStdout();
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  // Flushes the C stream and reads what reached the file since the last
  // call; the capture goes on.
  const std::string& text();
  // The bytes written since the last call of taken() (or since the
  // capture began), for a test that holds one capture across many calls.
  std::string taken();

  // The capture open now, or null.
  static CapturedStdout* open_one();
  // Runs write with standard output put back where it was, then catches
  // on: what it writes is not the capture's.
  void passed_on(const std::function<void()>& write);

 private:
  int saved_ = -1;    // the descriptor 1 of before, to put back
  int scratch_ = -1;  // the scratch file, descriptor 1 while capturing
  long start_ = 0;    // where in the file this capture's bytes begin
  std::string text_;  // what was read back so far
  size_t taken_ = 0;  // how much of text_ taken() has given
};

// The platform's part: each ends the test program with a message on the
// error stream when the call fails, as a capture that lost its bytes
// would make every assertion on them meaningless.
namespace captured_stdout {
int open_scratch();  // a new file, removed when the test program ends
// The file's length, with the offset moved there; at most the given
// length first, or else truncated to nothing.
long end_of(int descriptor, long at_most);
int duplicate(int descriptor);    // dup
void put_onto(int from, int to);  // dup2
void close_descriptor(int descriptor);
// Appends to text the bytes of the file from offset to its end.
void read_from(int descriptor, long offset, std::string& text);
}  // namespace captured_stdout

}  // namespace testsupport
