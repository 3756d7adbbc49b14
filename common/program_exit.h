// The one way out of a program after an error or a chosen early end.
// The routine that decides to end writes its message first, then throws
// ProgramExit; each main catches it and returns the code, so that files
// and the terminal mode are released by their owners on the way out and
// tests can observe the end in-process.
#pragma once

namespace suite {

struct ProgramExit {
  int code;
};

// Flushes standard output and throws ProgramExit{code}.
[[noreturn]] void program_exit(int code);

}  // namespace suite
