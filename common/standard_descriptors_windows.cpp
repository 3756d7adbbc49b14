// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "common/standard_descriptors.h"

namespace suite {

bool open_closed_standard_descriptors() {
  static const DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd <= 2; ++fd) {
    // A program started without a handle has none in the system's table,
    // and the C runtime's descriptor leads nowhere (-1, or -2 when the
    // program has no console).
    const HANDLE system_handle = ::GetStdHandle(kStandard[fd]);
    const intptr_t runtime_handle = ::_get_osfhandle(fd);
    if (system_handle != nullptr && system_handle != INVALID_HANDLE_VALUE &&
        runtime_handle != -1 && runtime_handle != -2) {
      continue;
    }
    const int got = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (got < 0) return false;
    const bool moved = got == fd || ::_dup2(got, fd) == 0;
    if (got != fd) ::_close(got);
    if (!moved) return false;
    ::SetStdHandle(kStandard[fd], reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
  }
  binary_standard_streams();
  return true;
}

void binary_standard_streams() {
  for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
}

}  // namespace suite
