// SPDX-License-Identifier: MIT
#include "tests/support/captured_stdout.h"

#include <cstdio>

namespace testsupport {

using namespace captured_stdout;

namespace {

// One scratch file for all the captures of the test program, each
// writing after the last, emptied now and then: a test may capture a
// million calls, and a file made and removed (or truncated) for each would
// take most of its time.
int scratch_file() {
  static const int scratch = open_scratch();
  return scratch;
}

}  // namespace

CapturedStdout::CapturedStdout() {
  std::fflush(stdout);  // what was written before is not the test's
  scratch_ = scratch_file();
  start_ = end_of(scratch_, 1L << 20);
  saved_ = duplicate(1);
  put_onto(scratch_, 1);
}

CapturedStdout::~CapturedStdout() {
  std::fflush(stdout);
  put_onto(saved_, 1);
  close_descriptor(saved_);
}

const std::string& CapturedStdout::text() {
  std::fflush(stdout);
  read_from(scratch_, start_ + static_cast<long>(text_.size()), text_);
  return text_;
}

}  // namespace testsupport
