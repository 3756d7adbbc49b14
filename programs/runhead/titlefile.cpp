// SPDX-License-Identifier: MIT
#include "programs/runhead/titlefile.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/file_system.h"
#include "common/last_column.h"
#include "common/replace_file.h"
#include "console/lib0.h"

namespace runhead {

namespace {

const std::string kName(kTitleFile);

constexpr std::string_view kNotRegular = "*** kvxtitle.rht is not a regular file!";

}  // namespace

int32_t read_title(suite::Channels& channels, TitleField& line) {
  // The blanks matter beyond the bytes read: both the width check and the search for the last used
  // column run over the whole field.
  line.fill(' ');
  const suite::NodeKind kind = suite::node_kind(kName, true);
  if (kind == suite::NodeKind::kNone) return 0;
  if (kind == suite::NodeKind::kUnknown) console::fail("*** Error looking for kvxtitle.rht?!");
  // A FIFO would wait for a writer and a device may never end its first
  // line: only a regular file is read. The name is tested again once open
  // and without waiting, in case it changed in between.
  if (kind != suite::NodeKind::kRegular) console::fail(kNotRegular);
  const suite::OpenToRead opened = suite::open_regular_to_read(kName);
  // An open that succeeded but gave no file means the name no longer leads to a regular file,
  // which gets its own message.
  if (opened.opened && opened.file == nullptr) console::fail(kNotRegular);
  if (opened.file == nullptr || !channels.attach(kTitleChannel, opened.file, kName)) {
    // A file that could not be attached is closed here, before the run ends.
    if (opened.file != nullptr) std::fclose(opened.file);
    console::fail("*** Error accessing kvxtitle.rht?!");
  }
  std::FILE* file = opened.file;

  int32_t used = 0;
  bool got_line = false;
  // ch is an int so that a byte of 255 stays distinct from EOF.
  for (int ch; (ch = std::getc(file)) != EOF;) {
    got_line = true;
    if (ch == '\n') break;
    // Bytes past the field's width are read and dropped, so a long line is cut there.
    if (used < kTitleWidth) line[used++] = static_cast<char>(ch);
  }
  // getc returns EOF for a read error as well as at the end, so a partial line must be ruled out
  // before it is measured.
  if (std::ferror(file)) console::fail("*** Error reading kvxtitle.rht?!");

  int32_t length = 0;
  if (got_line) {
    // Column 974 is index 973. Anything but a space counts here, even a control byte that the
    // length below ignores.
    if (std::any_of(line.begin() + (kTitleWarnColumn - 1), line.end(),
                    [](char ch) { return ch != ' '; })) {
      console::out("** Warning: title too long in kvxtitle.rht");
    }
    // Control bytes rank with blanks, so a line "Title" ending in a carriage return has length 5.
    length = suite::last_column(line, 1, kTitleWidth,
                                [](char ch) { return static_cast<unsigned char>(ch) > ' '; });
  }
  if (length == 0) console::out("** Warning: missing title in kvxtitle.rht");
  // write_title uses the same channel number, so it is released here.
  if (!channels.close(kTitleChannel)) console::fail("*** Error closing kvxtitle.rht?!");
  return length;
}

void write_title(suite::Channels& channels, std::string_view encoded) {
  switch (suite::replace_file(channels, kName, kTitleChannel, std::string(encoded) + "\n")) {
    case suite::ReplaceResult::kDone:
      return;
    case suite::ReplaceResult::kCannotCreate:
      console::out("*** Unable to open file kvxtitle.rht");
      console::fail("    check file permissions and quota!");
    case suite::ReplaceResult::kWriteFailed:
      console::fail("*** Unable to write to kvxtitle.rht; check disc space, file attributes!");
  }
}

}  // namespace runhead
