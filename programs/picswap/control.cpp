// SPDX-License-Identifier: MIT
#include "programs/picswap/control.h"

#include <algorithm>
#include <cstdio>

#include "common/channels.h"
#include "console/lib0.h"
#include "programs/picswap/picswap.h"

namespace picswap {
namespace {

// One header line of picswap.ind, a 1-character field.
char header_line() {
  char field = ' ';
  // A width of 1 keeps the first column and drops the rest, so a line "_abc" gives '_'. An empty
  // line gives a blank, which open_control rejects for either header line.
  if (!read_control_line(1, &field)) {
    console::fail("*** picswap: premature end to picswap.ind!");
  }
  return field;
}

}  // namespace

// Reads the prefix line before the delimiter line, and leaves the channel at the line after them,
// where the next read_control_line goes on.
void open_control(Run& run) {
  std::FILE* control = std::fopen("picswap.ind", "rb");
  // The attach has to come before header_line, since read_control_line finds the file through
  // kControlChannel alone.
  if (control == nullptr || !suite::channel_attach(kControlChannel, control, "picswap.ind")) {
    console::fail("*** picswap: Unable to open input file picswap.ind?!");
  }
  run.imgpfx = header_line();
  if (run.imgpfx != '_' && run.imgpfx != '*') {
    console::fail("*** picswap: invalid prefix in input file picswap.ind!");
  }
  run.dirdel = header_line();
  if (run.dirdel != '/' && run.dirdel != '\\') {
    console::fail("*** picswap: invalid directory delimiter in input file picswap.ind !");
  }
}

bool read_control_line(int32_t width, char* field) {
  // Blanks go in first, so a short line needs no padding later and the field is all blanks when
  // false is returned.
  std::fill(field, field + width, ' ');
  std::FILE* file = suite::channel_file(kControlChannel);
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
