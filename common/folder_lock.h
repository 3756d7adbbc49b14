// SPDX-License-Identifier: MIT
// A lock that a run holds on the folder it works in, for as long as it
// works there, so that a second run in the same folder learns that the
// first is at work and stops instead of mixing its files with the
// first's. The system lets go of it when the process ends, however it
// ends: a run that died holds nothing.
// On POSIX systems it is a flock of the folder itself; on Windows a lock
// (LockFileEx) on a byte far beyond the end of a file of the folder,
// since a folder cannot be locked there without keeping other programs
// from listing it, and a lock within the file would keep the run itself
// from reading it. The platform parts are folder_lock_posix.cpp and
// folder_lock_windows.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace suite {

enum class FolderLockResult {
  kHeld,           // this object holds the lock
  kHeldByAnother,  // another run holds it now
  kNotAvailable,   // it could not be taken (no locks on this file system,
                   // the folder or file cannot be opened): nothing held
};

class FolderLock {
 public:
  // Takes the lock of the folder that holds the file of that name (a
  // name without a folder: the current folder), without waiting. On
  // Windows the file must exist.
  explicit FolderLock(const std::string& file);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  FolderLockResult result() const { return result_; }

 private:
  std::intptr_t handle_ = -1;  // the descriptor or handle that holds it
  FolderLockResult result_ = FolderLockResult::kNotAvailable;
};

}  // namespace suite
