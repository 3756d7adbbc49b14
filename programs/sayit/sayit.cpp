// SPDX-License-Identifier: MIT
// sayit: writes its one argument to standard output without a line end, so
// that a script can put a word on the screen and go on on the same line.
//   sayit text
// The text is cut after 80 characters and loses trailing blanks and control
// bytes; a text with nothing visible is written as one blank. The exit code
// is 0, or 1 with a line on standard error when the text could not be
// written.

#include <cstdint>

#include "common/output.h"
#include "common/standard_descriptors.h"
#include "programs/argssun/argssun.h"

int main(int argc, char** argv) {
  // A line feed inside the text goes out as it is, on Windows too.
  suite::binary_standard_streams();
  argssun::ArgField field;
  int32_t count = 0;
  argssun::args(1, argc, argv, count, &field);
  if (count == 1) {
    suite::write_out(field.used());
  } else {
    suite::write_out("*** sayit: invalid string");
  }
  return suite::exit_code_after_output("sayit", 0, 1);
}
