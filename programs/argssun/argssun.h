// SPDX-License-Identifier: MIT
// The argument collector shared by choose and sayit: copies the command
// line into fields of 80 characters with a used length each, and reports
// a count of -1 when there are more arguments than the caller takes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace argssun {

constexpr int32_t kArgFieldSize = 80;

// One argument, blank-filled and cut after 80 characters; len is the
// column of its last character in '!'..'~', so trailing blanks, control
// bytes such as a CR, and bytes of 127 and above are not part of it. An
// argument without such a character has len 1 and a blank in column 1.
struct ArgField {
  std::array<char, kArgFieldSize> text;
  int32_t len;

  std::string_view used() const { return std::string_view(text.data(), len); }
};

// Collects argv[1..argc-1] into fields[0..count-1]. count is the number
// of arguments, or -1 when there are more than maxcnt; with 0 or -1
// nothing is filled. fields must hold maxcnt elements.
void args(int32_t maxcnt, int argc, const char* const* argv, int32_t& count, ArgField* fields);

}  // namespace argssun
