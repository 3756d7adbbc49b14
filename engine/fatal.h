// SPDX-License-Identifier: MIT
// The engine's ways of ending the program after an error: one line on
// standard output (bell, "*** ", the message, "."), then exit code 1
// through suite::ProgramExit. fatal0 writes nothing. The message's file
// names and the characters it quotes from a substitutions file are shown
// without their controls (common/shown_text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

[[noreturn]] void fatal(std::string_view message);
[[noreturn]] void fatal2(std::string_view first, std::string_view second);
[[noreturn]] void fatali(std::string_view message, int32_t number);
[[noreturn]] void fatal0();
// "Program error in dosubs": a compiled pair that the compiler never
// writes reached the replacer.
[[noreturn]] void fatal_dosubs();
// "Not enough memory for a table of N KB": a store of that many bytes
// could not be taken (common/first_use.h).
[[noreturn]] void fatal_memory(std::size_t bytes);

}  // namespace engine
