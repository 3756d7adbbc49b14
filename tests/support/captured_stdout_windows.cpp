// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

// In the user's folder for temporary files, binary, so that a line end is
// not turned into two bytes; deleted by the system when closed.
int open_scratch() {
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof folder, folder);
  // A length above MAX_PATH is the size GetTempPathA would have needed, with no path stored. The 0
  // makes GetTempFileNameA pick a unique name and create the file, which is why _open below goes
  // without _O_CREAT.
  if (length == 0 || length > MAX_PATH || ::GetTempFileNameA(folder, "cso", 0, name) == 0) {
    fail("GetTempFileName");
  }
  const int descriptor = ::_open(name, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY);
  if (descriptor < 0) fail("_open");
  return descriptor;
}

long end_of(int descriptor, long at_most) {
  const auto length = static_cast<long>(::_lseek(descriptor, 0, SEEK_END));
  if (length < 0) fail("seek");
  if (length <= at_most) return length;
  // With at_most 1048576, a file of that length is kept and one byte more empties it. _chsize does
  // not move the file position, hence the seek back to 0.
  if (::_chsize(descriptor, 0) != 0 || ::_lseek(descriptor, 0, SEEK_SET) != 0) fail("truncate");
  return 0;
}

int duplicate(int descriptor) {
  const int copy = ::_dup(descriptor);
  if (copy < 0) fail("_dup");
  return copy;
}

void put_onto(int from, int to) {
  // _dup2 returns 0 on success, not the new descriptor, so only a negative result is a failure.
  if (::_dup2(from, to) < 0) fail("_dup2");
}

void close_descriptor(int descriptor) { ::_close(descriptor); }

void read_from(int descriptor, long offset, std::string& text) {
  // The position is shared with descriptor 1 while that is a duplicate; the loop ends at the end
  // of the file, where writing goes on.
  if (::_lseek(descriptor, offset, SEEK_SET) < 0) fail("_lseek");
  char block[4096];
  for (;;) {
    const int n = ::_read(descriptor, block, sizeof block);
    if (n < 0) fail("_read");
    if (n == 0) return;
    text.append(block, static_cast<size_t>(n));
  }
}

}  // namespace testsupport::captured_stdout
