// SPDX-License-Identifier: MIT
#include "common/help.h"

#include <string>

#include "common/output.h"

namespace suite {

// Compares the sole argument with two fixed words and sends the matching reply through write_out.
std::string_view suite_version() { return SUITE_VERSION; }

bool answered_help_or_version(std::string_view program, std::string_view help, int argc,
                              const char* const* argv) {
  // The program's name counts too: "prog --help" gives 2, "prog --help x" gives 3 and returns
  // false.
  if (argc != 2) return false;
  const std::string_view arg = argv[1];
  if (arg == "--help") {
    write_out(help);
  } else if (arg == "--version") {
    std::string line(program);
    line.append(" (kvx suite) ").append(suite_version()).push_back('\n');
    write_out(line);
  } else {
    return false;
  }
  return true;
}

}  // namespace suite
