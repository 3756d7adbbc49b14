// SPDX-License-Identifier: MIT
// What the file writers and readers ask of the system, in one seam:
// file_system_posix.cpp and file_system_windows.cpp, of which CMake
// builds the one for the target. The whole-file replacement, the pending
// scripts and the new-file opening draw the line between a file to
// replace and a node to write through in the same place.
// Every descriptor opened here is in binary mode: on Windows the bytes
// are those of Linux, no line end is translated.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace suite {

enum class NodeKind {
  kNone,     // no node of that name (errno is ENOENT or ENOTDIR)
  kRegular,  // a regular file
  kFolder,
  kLink,     // a symbolic link, when links are not followed
  kSpecial,  // a device, FIFO or socket (on Windows: a character device
             // such as NUL or CON, or a pipe): written through, never
             // replaced nor deleted
  kOther,
  kUnknown,  // the name could not be looked at; errno says why
};

// What the name is; with follow_links false a symbolic link is itself
// looked at.
NodeKind node_kind(const std::string& name, bool follow_links);

// What the name is, links followed, and when it was last modified, in
// whole seconds since 1970, when it exists (kUnknown: the look itself
// failed, errno says why).
NodeKind modification_time(const std::string& name, int64_t& seconds);

// A regular file opened for reading by open_regular_to_read.
struct OpenToRead {
  std::FILE* file = nullptr;  // the open stream, when a regular file opened
  bool opened = false;        // the name opened (file nullptr: a folder, a
                              // FIFO, a device, or no kind could be told)
  int error = 0;              // errno of what failed, 0 when nothing did
  int64_t size = 0;           // the regular file's size in bytes
};

// Opens the name for reading, in binary mode, when what it opens is a
// regular file: without waiting for a FIFO's writer nor taking a terminal
// as the controlling one, and so that no program that is started
// inherits it. The kind is that of what was opened; anything else is
// closed again. A folder opens on every platform (opened, no file), so
// that it is never taken for a file that may not be read. The caller
// closes the stream.
OpenToRead open_regular_to_read(const std::string& name);

// The steps of open_regular_to_read, one for each platform: opening the
// name for reading without waiting (-1 on a failure, with errno set; a
// folder opens), and what the open descriptor is, with its size (kUnknown
// on a failure).
int open_to_read_without_waiting(const std::string& name);
NodeKind descriptor_kind(int fd, int64_t& size);

// Opens a stream on the named file as std::fopen does (mode "rb", "wb").
std::FILE* open_stream(const std::string& name, const char* mode);

// A stream over the open descriptor fd, which it owns from then on; on a
// failure (or fd below 0) fd is closed and the result is nullptr.
std::FILE* stream_of_descriptor(int fd, const char* mode);

// Closes a descriptor that no stream owns.
void close_descriptor(int fd);

// A second descriptor of what fd is open on; -1 on a failure.
int duplicate_descriptor(int fd);

// What opening a name to write through it found.
struct WriteThrough {
  int fd = -1;           // open on a device, FIFO or socket, ready to write
  bool special = false;  // the name is such a node; with fd -1 it could not
                         // be opened (errno says why)
};

// Opens the name to write through it when it is a device, FIFO or socket
// (on Windows: a character device or a pipe). The kind is that of what was
// opened, never of an earlier look at the name: a name swapped meanwhile
// for a link to a regular file is never written into, since a regular
// file (or anything else) opened here is closed untouched and gives
// special false, as does a name that is no node. The open takes no
// controlling terminal, follows a final symbolic link only with
// follow_links, and does not wait for a FIFO's reader; a FIFO that has
// none is opened once more, waiting, and what that open finds is looked
// at again. Only when nothing could be opened does the name itself tell a
// special node (a failure) from anything else (special false).
WriteThrough open_to_write_through(const std::string& name, bool follow_links);

// Makes a new file of that name with the permissions a new file gets; a
// name that exists already (a symbolic link included) fails.
int open_new_file(const std::string& name);

// Makes a new file with a unique name beside name ("." and the name's
// last part, then a few letters of its own), so that renaming it over
// name stays within one file system; temp gets its name. On Windows the
// file may be deleted while it is open, so that a console event that ends
// the program can remove it. -1 on a failure.
int make_temporary_beside(const std::string& name, std::string& temp);

// Gives the open file fd the permissions a new file gets (the umask's).
bool give_new_file_mode(int fd);

// Gives the open file fd the permission bits of the regular file old,
// and its owner and group where the process may give them; a set-user-ID
// or set-group-ID bit only goes with the owner or group it belonged to,
// as cp -p keeps them. A name with no regular file behind it gives the
// new-file mode; false when the name could not be looked at for any
// reason but that it does not exist (errno ENOENT). On Windows a replaced file's access rights are
// those the folder gives a new file, as for any file that an editor saves.
bool take_mode_of(int fd, const std::string& old);

// Flushes the stream and pushes what was written to it to the disc.
bool flush_to_disc(std::FILE* file);

// Gives the file from the name to, in one step: an old file of that name
// is replaced (on Windows through MoveFileEx, written through to the disc
// before it returns). False on a failure, when both names stay as they
// were.
bool rename_over(const std::string& from, const std::string& to);

}  // namespace suite
