// SPDX-License-Identifier: MIT
#include "programs/picswap/control.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "console/lib0.h"
#include "programs/picswap/picswap.h"

namespace picswap {
namespace {

// One header line of picswap.ind into a field of that width.
void header_line(const suite::Channels& channels, int32_t width, char* field) {
  if (!read_control_line(channels, width, field)) {
    console::fail("*** picswap: premature end to picswap.ind!");
  }
}

// The bytes a document's name may hold as a prefix: those of a safe file
// name.
bool prefix_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '+';
}

// Line 1: "*" or "_" as its first character (the rest of the line is
// ignored), or a prefix of prefix bytes followed by nothing but blanks.
void read_prefix(const suite::Channels& channels, ListPrefix& imgpfx) {
  header_line(channels, kLongLine, imgpfx.text.data());
  const std::string_view line(imgpfx.text.data(), kLongLine);
  if (line[0] == '*' || line[0] == '_') {
    imgpfx = ListPrefix(line[0]);
    return;
  }
  const size_t end = std::min(line.find(' '), line.size());
  if (end == 0 || !blank_field(line.substr(end)) ||
      !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(end), prefix_byte)) {
    console::fail("*** picswap: invalid prefix in input file picswap.ind!");
  }
  imgpfx.length = static_cast<int32_t>(end);
}

}  // namespace

void open_control(Run& run) {
  if (!run.channels.open(kControlChannel, "picswap.ind", "rb")) {
    console::fail("*** picswap: Unable to open input file picswap.ind?!");
  }
  read_prefix(run.channels, run.imgpfx);
  header_line(run.channels, 1, &run.dirdel);
  if (run.dirdel != '/' && run.dirdel != '\\') {
    console::fail("*** picswap: invalid directory delimiter in input file picswap.ind !");
  }
}

bool read_control_line(const suite::Channels& channels, int32_t width, char* field) {
  std::fill(field, field + width, ' ');
  std::FILE* file = channels.file(kControlChannel);
  if (file == nullptr) console::fail("*** picswap: Unable to read input file picswap.ind?!");
  int32_t column = 0;
  bool any = false;
  for (;;) {
    const int byte = std::fgetc(file);
    if (byte == EOF) {
      if (std::ferror(file)) console::fail("*** picswap: Unable to read input file picswap.ind?!");
      return any;  // a last line without its line feed still counts
    }
    any = true;
    if (byte == '\n') return true;
    // Every other byte, a carriage return included, is part of the line.
    if (column < width) field[column++] = static_cast<char>(byte);
  }
}

// An empty field counts as blank too.
bool blank_field(std::string_view field) {
  return std::all_of(field.begin(), field.end(), [](char c) { return c == ' '; });
}

}  // namespace picswap
