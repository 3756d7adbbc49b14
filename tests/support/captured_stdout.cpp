// SPDX-License-Identifier: MIT
#include "tests/support/captured_stdout.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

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

CapturedStdout* open_capture = nullptr;  // captures do not nest

}  // namespace

CapturedStdout::CapturedStdout() {
  if (open_capture != nullptr) {
    std::fprintf(stderr, "capturing standard output: a capture is open already\n");
    std::abort();
  }
  std::fflush(stdout);  // what was written before is not the test's
  scratch_ = scratch_file();
  start_ = end_of(scratch_, 1L << 20);
  saved_ = duplicate(1);
  put_onto(scratch_, 1);
  open_capture = this;
}

CapturedStdout::~CapturedStdout() {
  open_capture = nullptr;
  std::fflush(stdout);
  put_onto(saved_, 1);
  close_descriptor(saved_);
}

const std::string& CapturedStdout::text() {
  std::fflush(stdout);
  // One call when nothing was written, as is most often the case for a
  // test that asks after each of many calls.
  const long read = start_ + static_cast<long>(text_.size());
  if (end_of(scratch_, LONG_MAX) > read) read_from(scratch_, read, text_);
  return text_;
}

std::string CapturedStdout::taken() {
  text();
  std::string fresh = text_.substr(taken_);
  taken_ = text_.size();
  return fresh;
}

CapturedStdout* CapturedStdout::open_one() { return open_capture; }

void CapturedStdout::passed_on(const std::function<void()>& write) {
  std::fflush(stdout);  // what the routines wrote is still the capture's
  put_onto(saved_, 1);
  write();
  std::fflush(stdout);
  put_onto(scratch_, 1);
}

}  // namespace testsupport
