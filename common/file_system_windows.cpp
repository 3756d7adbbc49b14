// SPDX-License-Identifier: MIT
// The file-system seam on Windows: names go to the system as UTF-16, and
// every descriptor is in binary mode.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "common/file_system.h"
#include "common/windows_text.h"

namespace suite {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name that cannot be (too long, or with a character no name holds)
// is not "not found": the question itself fails, as on POSIX systems.
bool is_not_found(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_BAD_NETPATH;
}

NodeKind kind_of_attributes(DWORD attributes, DWORD reparse_tag, bool follow_links) {
  const bool link =
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT);
  if (link && !follow_links) return NodeKind::kLink;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NodeKind::kFolder : NodeKind::kRegular;
}

// A few letters that no other run is likely to pick at the same moment.
std::string unique_letters(unsigned attempt) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  uint64_t mix = static_cast<uint64_t>(now.QuadPart) ^
                 (static_cast<uint64_t>(::GetCurrentProcessId()) << 32) ^
                 (uint64_t{attempt} * 0x9E3779B97F4A7C15u);
  std::string letters;
  for (int i = 0; i < 6; ++i) {
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9u;
    letters += kLetters[mix % (sizeof kLetters - 1)];
  }
  return letters;
}

int descriptor_of(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errno_of_last_error();
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

// A part of the name longer than any a Windows file system holds (255
// characters): such a name cannot be looked for. (Said here, since the
// systems answer it differently: Windows with ERROR_FILENAME_EXCED_RANGE
// or ERROR_INVALID_NAME, wine with ERROR_FILE_NOT_FOUND.)
bool has_overlong_part(const std::wstring& name) {
  constexpr std::size_t kMaxPart = 255;
  std::size_t part = 0;
  for (const wchar_t ch : name) {
    part = ch == L'/' || ch == L'\\' ? 0 : part + 1;
    if (part > kMaxPart) return true;
  }
  return false;
}

}  // namespace

NodeKind node_kind(const std::string& name, bool follow_links) {
  const std::wstring wide = wide_text(name);
  if (has_overlong_part(wide)) {
    errno = ENAMETOOLONG;
    return NodeKind::kUnknown;
  }
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (is_not_found(error)) {
      errno = ENOENT;
      return NodeKind::kNone;
    }
    // A file that another program holds open without sharing it: its
    // attributes still say what it is.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
      return kind_of_attributes(data.dwFileAttributes, 0, follow_links);
    }
    ::SetLastError(error);
    errno = errno_of_last_error();
    return NodeKind::kUnknown;
  }
  NodeKind kind = NodeKind::kOther;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR:
    case FILE_TYPE_PIPE:
      kind = NodeKind::kSpecial;
      break;
    case FILE_TYPE_DISK: {
      FILE_ATTRIBUTE_TAG_INFO tag = {};
      BY_HANDLE_FILE_INFORMATION info;
      if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
        kind = kind_of_attributes(tag.FileAttributes, tag.ReparseTag, follow_links);
      } else if (::GetFileInformationByHandle(handle, &info)) {
        kind = kind_of_attributes(info.dwFileAttributes, 0, follow_links);
      }
      break;
    }
    default:
      break;
  }
  ::CloseHandle(handle);
  return kind;
}

NodeKind modification_time(const std::string& name, int64_t& seconds) {
  struct _stat64 st;
  if (::_wstat64(wide_text(name).c_str(), &st) == 0) {
    seconds = static_cast<int64_t>(st.st_mtime);
    if ((st.st_mode & _S_IFMT) == _S_IFREG) return NodeKind::kRegular;
    if ((st.st_mode & _S_IFMT) == _S_IFDIR) return NodeKind::kFolder;
    if ((st.st_mode & _S_IFMT) == _S_IFCHR) return NodeKind::kSpecial;
    return NodeKind::kOther;
  }
  if (errno != ENOENT && errno != ENOTDIR) return NodeKind::kUnknown;
  // The system's own answer, where the C runtime's says only "missing"
  // (also for a name too long to be).
  return node_kind(name, true) == NodeKind::kUnknown ? NodeKind::kUnknown : NodeKind::kNone;
}

// A folder opens too (FILE_FLAG_BACKUP_SEMANTICS), as it does on POSIX
// systems: what the name is is then told by what was opened, and a
// folder is never taken for a file that may not be read, which is what
// the C runtime's refusal to open it ("Permission denied") would say.
// Shared as the C runtime shares a file it opens.
int open_to_read_without_waiting(const std::string& name) {
  const HANDLE handle =
      ::CreateFileW(wide_text(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return descriptor_of(handle, _O_RDONLY);
}

// From the system's own answer on the handle, as node_kind's.
NodeKind descriptor_kind(int fd, int64_t& size) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return NodeKind::kUnknown;
  }
  switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR:
    case FILE_TYPE_PIPE:
      size = 0;
      return NodeKind::kSpecial;
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info;
      if (!::GetFileInformationByHandle(handle, &info)) {
        errno = errno_of_last_error();
        return NodeKind::kUnknown;
      }
      size = static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
      return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NodeKind::kFolder
                                                                     : NodeKind::kRegular;
    }
    default:
      return NodeKind::kOther;
  }
}

// The programs' manifest makes UTF-8 the code page of the C runtime's
// names, so the name goes to the system as it is.
std::FILE* open_stream(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}

std::FILE* stream_of_descriptor(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  std::FILE* file = ::_fdopen(fd, mode);
  if (file == nullptr) {
    const int error = errno;
    ::_close(fd);
    errno = error;
  }
  return file;
}

void close_descriptor(int fd) { ::_close(fd); }

int duplicate_descriptor(int fd) { return ::_dup(fd); }

WriteThrough open_to_write_through(const std::string& name, bool follow_links) {
  const std::wstring wide = wide_text(name);
  const DWORD flags = follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT;
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    const bool special = node_kind(name, follow_links) == NodeKind::kSpecial;
    ::SetLastError(error);
    errno = errno_of_last_error();
    return {-1, special};
  }
  const DWORD type = ::GetFileType(handle);
  if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
    ::CloseHandle(handle);  // a file on the disc, opened and left untouched
    return {-1, false};
  }
  return {descriptor_of(handle, _O_WRONLY), true};
}

int open_new_file(const std::string& name) {
  return ::_wopen(wide_text(name).c_str(),
                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int make_temporary_beside(const std::string& name, std::string& temp) {
  const size_t slash = name.find_last_of("/\\");
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp = dir + "." + base + "." + unique_letters(attempt);
    // Shared for deleting: a console event that ends the program removes
    // it while it is still open.
    const HANDLE handle =
        ::CreateFileW(wide_text(temp).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) continue;
    return descriptor_of(handle, _O_RDWR);
  }
  errno = EEXIST;
  return -1;
}

bool give_new_file_mode(int) { return true; }

bool take_mode_of(int, const std::string&) { return true; }

bool flush_to_disc(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle);
}

bool rename_over(const std::string& from, const std::string& to) {
  const std::wstring wide_to = wide_text(to);
  // A read-only file is not replaced, as Windows refuses to write it
  // (MoveFileEx itself does not always refuse).
  const DWORD attributes = ::GetFileAttributesW(wide_to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    errno = EACCES;
    return false;
  }
  return ::MoveFileExW(wide_text(from).c_str(), wide_to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace suite
