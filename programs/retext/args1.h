// SPDX-License-Identifier: MIT
// The argument collector of retext: copies the command line into fields of
// 132 characters with a used length each, and ends the program with the
// usage line when there are too many arguments or one holds nothing visible,
// and with a message when one does not fit its field.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace retext {

constexpr int32_t kArgFieldSize = 132;

// One argument, blank-filled; len is the position of its last character
// that is neither a blank, a control byte nor DEL (those after it are not
// part of the argument; bytes of 128 and above are).
struct ArgField {
  std::array<char, kArgFieldSize> text;
  int32_t len;

  std::string_view used() const { return std::string_view(text.data(), len); }
};

// Collects argv[1..argc-1] into fields[0..count-1]. With no arguments
// count is 0 and nothing else happens. More than maxcnt arguments, or an
// argument without a visible character, writes usage as one line and ends
// the program with exit code 1. An argument longer than 132 characters
// (without its trailing blanks and control bytes) ends the program with
// "Argument longer than 132 characters: " and the argument. fields must
// hold maxcnt elements.
void args(int32_t maxcnt, std::string_view usage, int argc, const char* const* argv, int32_t& count,
          ArgField* fields);

// The part of an argument that args keeps: up to its last character that
// is neither a blank, a control byte nor DEL.
std::string_view used_part(std::string_view arg);

// Writes usage as one line and ends the program with exit code 1.
[[noreturn]] void usage_exit(std::string_view usage);

}  // namespace retext
