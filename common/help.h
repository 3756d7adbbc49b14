// SPDX-License-Identifier: MIT
// --help and --version: a command line of that one argument, and no
// other, makes a program say how it is used or which version it is, and
// do nothing else: no file is opened or written, no question asked. Any
// other command line, one that holds --help among other arguments too,
// goes to the program as before.
#pragma once

#include <string_view>

namespace suite {

// The suite's version, as the top CMakeLists.txt sets it.
std::string_view suite_version();

// When the command line is exactly "--help" or "--version", writes the
// help text or the line "<program> (kvx suite) <version>" to standard
// output and returns true; otherwise writes nothing and returns false.
bool answered_help_or_version(std::string_view program, std::string_view help, int argc,
                              const char* const* argv);

}  // namespace suite
