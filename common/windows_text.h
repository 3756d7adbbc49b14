// SPDX-License-Identifier: MIT
// For the Windows parts of the seams only: names and text between the
// programs' bytes and the system's UTF-16. A name is in the process's
// code page, as the C runtime and the programs' arguments have it: UTF-8
// where Windows takes the programs' manifest (Windows 10 version 1903
// and later), the ANSI code page before.
#pragma once

#include <windows.h>

#include <cerrno>

#include <string>
#include <string_view>

namespace suite {

inline std::wstring wide_text(std::string_view text, UINT code_page = CP_ACP) {
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  }
  return wide;
}

// The error of the last failed system call as errno has it, for the few
// that the callers tell apart.
inline int errno_of_last_error() {
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EACCES;
  }
}

}  // namespace suite
