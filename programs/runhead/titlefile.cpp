// SPDX-License-Identifier: MIT
#include "programs/runhead/titlefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "common/channels.h"
#include "common/file_system.h"
#include "common/last_column.h"
#include "common/replace_file.h"
#include "console/lib0.h"

namespace runhead {

namespace {

// Keeps the running title as the first line of a file in the current directory. read_title copies
// that line into a blank-filled field and returns the length up to its last visible character, 0
// when there is no title; write_title replaces the file with the encoded title and a newline. Both
// use kTitleChannel, which read_title closes before it returns, and failures end the run through
// console::fail.
const std::string kName(kTitleFile);

constexpr std::string_view kNotRegular = "*** kvxtitle.rht is not a regular file!";

}  // namespace

int32_t read_title(TitleField& line) {
  line.fill(' ');
  struct stat st;
  if (::stat(kName.c_str(), &st) != 0) {
    // No file simply means no title yet, so no warning is given, unlike for an empty file.
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    console::fail("*** Error looking for kvxtitle.rht?!");
  }
  // A FIFO would wait for a writer and a device may never end its first
  // line: only a regular file is read. The name is tested again once open
  // and without waiting, in case it changed in between.
  if (!S_ISREG(st.st_mode)) console::fail(kNotRegular);
  const int fd = suite::open_to_read_without_waiting(kName);
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    console::fail(kNotRegular);
  }
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (file == nullptr || !suite::channel_attach(kTitleChannel, file, kName)) {
    // Once fdopen succeeds the stream owns fd, so fclose alone releases both; fd is closed
    // directly only when no stream was made.
    if (file != nullptr) {
      std::fclose(file);
    } else if (fd >= 0) {
      ::close(fd);
    }
    console::fail("*** Error accessing kvxtitle.rht?!");
  }

  int32_t used = 0;
  bool got_line = false;
  // An int keeps EOF apart from a byte 255.
  for (int ch; (ch = std::getc(file)) != EOF;) {
    got_line = true;
    if (ch == '\n') break;
    if (used < kTitleWidth) line[used++] = static_cast<char>(ch);
  }
  // getc returns EOF for a read error too.
  if (std::ferror(file)) console::fail("*** Error reading kvxtitle.rht?!");

  int32_t length = 0;
  if (got_line) {
    if (std::any_of(line.begin() + (kTitleWarnColumn - 1), line.end(),
                    [](char ch) { return ch != ' '; })) {
      console::out("** Warning: title too long in kvxtitle.rht");
    }
    // A carriage return or Tab at the end is not counted, but bytes above 127 are: "Hello \r"
    // gives 5.
    length = suite::last_column(line, 1, kTitleWidth,
                                [](char ch) { return static_cast<unsigned char>(ch) > ' '; });
  }
  if (length == 0) console::out("** Warning: missing title in kvxtitle.rht");
  if (!suite::channel_close(kTitleChannel)) console::fail("*** Error closing kvxtitle.rht?!");
  return length;
}

void write_title(std::string_view encoded) {
  switch (suite::replace_file(kName, kTitleChannel, std::string(encoded) + "\n")) {
    case suite::ReplaceResult::kDone:
      return;
    case suite::ReplaceResult::kCannotCreate:
      console::out("*** Unable to open file kvxtitle.rht");
      // fail does not return, so control never reaches the next case.
      console::fail("    check file permissions and quota!");
    case suite::ReplaceResult::kWriteFailed:
      console::fail("*** Unable to write to kvxtitle.rht; check disc space, file attributes!");
  }
}

}  // namespace runhead
