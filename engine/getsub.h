// SPDX-License-Identifier: MIT
// The pair compiler: reads the next pair of the substitutions source byte
// by byte and compiles it into the compiled pair. Every malformed pair ends
// the program with its message, file name and line number.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/pair.h"

namespace engine {

// sbname holds the name with its used length (namlen = sbname.size()).
void getsub(int32_t sbchan, std::string_view sbname, CompiledPair& pair);

// The compiler's run state: eof and linect.
struct GetsubState {
  bool eof;
  int32_t linect;
};
extern GetsubState getsub_state;

// Puts eof and linect back to the start of a run. For tests that run
// several sources in one process.
void getsub_reset_for_testing();

}  // namespace engine
