// SPDX-License-Identifier: MIT
// The folder lock on Windows: LockFileEx on one byte far beyond the end of
// the named file, which no read of the file reaches; the system drops it
// with the handle, at the latest when the process ends.
#include <windows.h>

#include "common/folder_lock.h"
#include "common/windows_text.h"

namespace suite {
namespace {

// The byte locked: the last offset a file can have, never data.
constexpr DWORD kLockedHigh = 0x7FFFFFFF;
constexpr DWORD kLockedLow = 0xFFFFFFFE;

}  // namespace

FolderLock::FolderLock(const std::string& file) {
  const HANDLE handle = ::CreateFileW(wide_text(file).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  OVERLAPPED at = {};
  at.Offset = kLockedLow;
  at.OffsetHigh = kLockedHigh;
  if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    result_ = FolderLockResult::kHeld;
    return;
  }
  if (::GetLastError() == ERROR_LOCK_VIOLATION) result_ = FolderLockResult::kHeldByAnother;
  ::CloseHandle(handle);
}

FolderLock::~FolderLock() {
  if (result_ == FolderLockResult::kHeld) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace suite
