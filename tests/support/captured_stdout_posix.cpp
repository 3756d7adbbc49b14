// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/captured_stdout.h"

namespace testsupport::captured_stdout {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "capturing standard output: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

}  // namespace

int open_scratch() {
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                     "/captured-stdout-XXXXXX";
  // mkstemp writes the chosen name over the six X's in place, so the string must be writable, and
  // the unlink below needs the changed text.
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) fail("mkstemp");
  ::unlink(name.c_str());
  // The file has no name any more; it lives until the last descriptor on it is closed.
  return descriptor;
}

long end_of(int descriptor, long at_most) {
  const auto length = static_cast<long>(::lseek(descriptor, 0, SEEK_END));
  if (length < 0) fail("seek");
  if (length <= at_most) return length;
  // ftruncate leaves the offset where it was, so without the seek the next write would start past
  // the end and leave a gap of zero bytes.
  if (::ftruncate(descriptor, 0) != 0 || ::lseek(descriptor, 0, SEEK_SET) != 0) fail("truncate");
  return 0;
}

int duplicate(int descriptor) {
  const int copy = ::dup(descriptor);
  if (copy < 0) fail("dup");
  return copy;
}

void put_onto(int from, int to) {
  if (::dup2(from, to) < 0) fail("dup2");
}

void close_descriptor(int descriptor) { ::close(descriptor); }

void read_from(int descriptor, long offset, std::string& text) {
  // Descriptors made by dup2 share one offset, so this also moves descriptor 1; reading on to the
  // end puts it back where the next write must go.
  if (::lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) fail("lseek");
  char block[4096];
  for (;;) {
    const ssize_t n = ::read(descriptor, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("read");
    if (n == 0) return;
    text.append(block, static_cast<size_t>(n));
  }
}

}  // namespace testsupport::captured_stdout
