// SPDX-License-Identifier: MIT
#include "engine/fatal.h"

#include <string>

#include "common/output.h"
#include "common/program_exit.h"
#include "common/shown_text.h"

namespace engine {

// Builds the engine's error line and ends the program: every message passes through fatal2, which
// writes it before fatal0 throws, so none of these functions returns.
void fatal0() { suite::program_exit(1); }

void fatal2(std::string_view first, std::string_view second) {
  std::string line;
  // The 7 is the bell, "*** " and ".\n": 1 + 4 + 2.
  line.reserve(first.size() + second.size() + 7);
  line += '\a';
  line += "*** ";
  line += suite::shown_text(std::string(first) + std::string(second));
  line += ".\n";
  suite::write_out(line);
  fatal0();
}

void fatal(std::string_view message) { fatal2(message, {}); }

void fatali(std::string_view message, int32_t number) { fatal2(message, std::to_string(number)); }

void fatal_dosubs() { fatal("Program error in dosubs"); }

// Rounds up, so 1025 bytes are shown as 2 KB.
void fatal_memory(std::size_t bytes) {
  fatal2("Not enough memory for a table of ", std::to_string((bytes + 1023) / 1024) + " KB");
}

}  // namespace engine
