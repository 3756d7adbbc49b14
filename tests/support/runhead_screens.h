// SPDX-License-Identifier: MIT
// Test support for the end-to-end tests of runhead and runheadw: the two
// builds, the screens they draw around the question, and a run in a
// folder with piped keys.
#pragma once

#include <cstddef>
#include <string>

#include "tests/support/key_screen.h"
#include "tests/support/message_lines.h"
#include "tests/support/run.h"

namespace testsupport::runhead_screens {

struct Build {
  const char* name;
  const char* bin;
  bool line_mode;  // runheadw
};

inline const Build kRunhead = {"runhead", RUNHEAD_BIN, false};
inline const Build kRunheadw = {"runheadw", RUNHEADW_BIN, true};
inline const Build kBuilds[] = {kRunhead, kRunheadw};

inline const std::string kWithTitle =
    " \n"
    "Please enter a brief running title, or hit [Return] to leave the current\n"
    "value unchanged.  Enter a solitary question mark for help.\n";
inline const std::string kWithoutTitle =
    " \n"
    "Please enter a brief running title, or a solitary question mark for help.\n";
inline const std::string kBlank = bell_line("** The running title cannot be blank.");
inline const std::string kMissing = bell_line("** Warning: missing title in kvxtitle.rht");

// The help; the second and third lines only when there is a title.
inline std::string help(bool has_title) {
  return std::string(" \n") +
         (has_title ? "To leave the current value, shown in the prompt, unchanged, just hit "
                      "[Return].\n \n"
                    : "") +
         "The text you can enter is limited in length due to program limitations.\n"
         "Normally, any text you want to enter for a running title is short, but if not,\n"
         "you will have to very carefully edit file kvxtitle.rht, maintaining its layout\n"
         "unchanged.  In particular, do not split the line.  (Windows Notepad will not\n"
         "split lines permanently by itself, but be sure to put the filename between\n"
         "double quotes when you save, or you may save kvxtitle.rht.txt instead.)  Then\n"
         "rerun kvx or makekvx.\n"
         " \n"
         "To add multiple blank spaces, write each blank space as &nbsp; or they will\n"
         "be ignored.  The string &nbsp;&nbsp;&nbsp;&nbsp; gives four spaces.\n"
         " \n"
         "Special characters such as &copy; for the copyright character can be added\n"
         "from the entities.html list in the subfolder files of the kvxsup folder.\n"
         "Do not try to add HTML tags: browsers treat titles as plain text.\n"
         " \n";
}

// The question with the decoded title shown as its default.
inline std::string question(const Build& b, const std::string& shown) {
  if (b.line_mode) return shown.empty() ? "Title: " : "Title [" + shown + "]: ";
  std::string line = "Title: " + shown;
  line.resize(79, ' ');
  return line + bs(72);  // back to column 8
}

// After the question: the reply typed over a default of the given width,
// then Enter. runhead erases the default at the first key, echoes the
// reply and goes back to column 1 before it ends the line.
inline std::string typed(const Build& b, std::size_t default_width, const std::string& reply) {
  if (b.line_mode) return "";
  return std::string(default_width, ' ') + bs(default_width) + reply + bs(7 + reply.size()) +
         "\r\n";
}

// After the question: Enter alone.
inline std::string enter(const Build& b) { return b.line_mode ? "" : bs(7) + "\r\n"; }

inline RunResult run_in(const TempDir& dir, const Build& b, const std::string& keys,
                        long file_size_limit = -1) {
  RunOptions options;
  options.cwd = dir.path();
  options.input = keys;
  options.file_size_limit = file_size_limit;
  return run_program(b.bin, {}, options);
}

// A stored file with a second line: rewriting it would drop that line, so
// an unchanged file shows that it was left alone.
inline const std::string kAmpFile = "A &amp; B\nsecond line\n";

// A title with accented letters, as typed in UTF-8 and as stored.
inline const std::string kCafeCreme = "Caf\xc3\xa9 Cr\xc3\xa8me";  // 10 columns
inline const std::string kCafeCremeStored = "Caf&#233; Cr&#232;me\n";

// runhead's question in a UTF-8 locale: the shown default takes one
// column a letter.
inline std::string question_utf8(const std::string& shown, std::size_t columns) {
  return "Title: " + shown + std::string(72 - columns, ' ') + bs(72);
}

}  // namespace testsupport::runhead_screens
