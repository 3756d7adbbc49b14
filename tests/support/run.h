// SPDX-License-Identifier: MIT
// Test support: run a built program as a user would (arguments, piped
// standard input, a working folder) and collect its standard output and
// exit code; temporary folders. The whole-file helpers come along from
// files.h.
#pragma once

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace testsupport {

struct RunResult {
  std::string out;      // standard output, byte for byte
  std::string err;      // standard error
  int exit_code = -1;   // -1 when ended by a signal
  int term_signal = 0;  // the signal that ended it, or 0
};

struct RunOptions {
  std::string cwd;            // empty: the current folder
  std::string input;          // bytes piped to standard input
  bool close_stdin = false;   // run with standard input closed
  bool close_stdout = false;  // run with standard output closed
  // Standard output opened on this file (created or emptied, as the
  // shell's ">" does) instead of the pipe that fills out; a relative path
  // is taken from the test's own folder, not from cwd.
  std::string stdout_path;
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, -1 for none
  // With a limit: SIGXFSZ ignored (a write past it fails with EFBIG), or
  // left to its default action, which ends the program.
  bool ignore_file_size_signal = true;
  long memory_limit = -1;    // RLIMIT_AS in bytes (as ulimit -v), -1 for none
  int timeout_seconds = 30;  // killed with SIGKILL after this
  // LC_ALL of the program, whatever the test's own locale: the console
  // speaks UTF-8 at the terminal only in a UTF-8 locale.
  std::string locale = "C";
};

RunResult run_program(const std::string& exe, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A TempDir that is the current folder for the life of the object: for
// in-process tests of code that works in the current folder. The folder
// the test was in comes back before the TempDir goes.
class InTempDir : public TempDir {
 public:
  InTempDir();
  ~InTempDir();

 private:
  std::string old_cwd_;
};

// In a forked child: replaces it with the program and its arguments; ends
// the child with code 127 when that fails.
[[noreturn]] void exec_program(const std::string& exe, const std::vector<std::string>& args);

}  // namespace testsupport
