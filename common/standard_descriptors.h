// SPDX-License-Identifier: MIT
// The standard descriptors at the start and at the end of a run.
// A program started with standard input, output or error closed would hand
// that number to the first file it opens, and its console text would then
// go into that file. Each program therefore opens /dev/null (on Windows
// NUL) on every closed one of the three before it does anything else. On
// Windows the three are then put in binary mode, so that the bytes the
// programs read and write are those of Linux: no CR is added before a
// line feed, nor taken away, and Ctrl-Z ends no input. sayit, which opens
// no file, only puts the three in binary mode.
// The platform parts are standard_descriptors_posix.cpp and
// standard_descriptors_windows.cpp.
// At the end, a run whose text could not all be written to standard
// output (a full disc, a device that takes nothing) has not done what its
// exit code would say: it ends with a line on standard error, the one
// place left to tell of it, and with the program's failure code.
#pragma once

#include <cstdio>

namespace suite {

// Returns false when a closed descriptor could not be opened again.
bool open_closed_standard_descriptors();

// Puts standard input, output and error in binary mode (on POSIX systems
// they always are), for a program that opens no file and so leaves
// closed descriptors closed.
void binary_standard_streams();

// Writes out what is still buffered for standard output; true when every
// write to standard output succeeded so far. A run that puts its results
// in place only when it has told all asks this first.
inline bool standard_output_written() {
  const bool flushed = std::fflush(stdout) == 0;
  return flushed && !std::ferror(stdout);
}

// Writes out what is still buffered for standard output. Returns code
// when every write to standard output succeeded; otherwise writes
// "*** <program>: unable to write to standard output" to standard error
// and returns failure_code.
inline int exit_code_after_output(const char* program, int code, int failure_code) {
  if (standard_output_written()) return code;
  std::fprintf(stderr, "*** %s: unable to write to standard output\n", program);
  return failure_code;
}

}  // namespace suite
