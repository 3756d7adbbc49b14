// SPDX-License-Identifier: MIT
// Fuzz target for the running-title editor: the stored kvxtitle.rht and
// the reply typed at its question, the whole run in a scratch folder.
// Built twice: runhead_fuzz over the key-by-key console module, and, with
// RUNHEAD_FUZZ_LINE_MODE, runheadw_fuzz over the line-mode one.
//
// Input layout: byte 0 holds options (bit 0: no kvxtitle.rht at all; bit
// 1: the console speaks UTF-8; bits 2-3, what kvxtitle.rht is: 0 a file
// of mode 0640, 1 a symbolic link to such a file "stored", 2 a FIFO, 3 a
// symbolic link to /dev/zero); the bytes after it are cut at "@@@@" into
// the stored file and the keys.
//
// A fault is a crash or sanitizer report, an exit code other than 0 or 1,
// key mode left on, an error end that changed kvxtitle.rht, a stored file
// that is not one line or lost the mode of the file it replaced, a link's
// target that was written, a FIFO or device that was not refused or was
// changed, a title stored in a UTF-8 console that is not ASCII when the old
// one was (an edit keeps the bytes it did not touch), a byte on the screen
// that a terminal would act on beyond the bell, BS, CR and LF (a control of
// the stored title shown in the prompt), or a reply that does
// not come back from its own encoding: decode(encode(reply)) shows the reply
// (a Tab as a blank, other controls as common/shown_text.h shows them),
// for the first line of the keys (up to 72 bytes without ";", which could
// close a reference; in a UTF-8 console the bytes are taken as the Latin-1
// field a reply comes back in, so bytes 128 to 159 are left out).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/program_exit.h"
#include "common/shown_text.h"
#include "console/charset.h"
#include "console/lib0.h"
#include "programs/runhead/entities.h"
#include "programs/runhead/runhead_run.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/screen_charset_double.h"

#ifdef RUNHEAD_FUZZ_LINE_MODE
#include <fcntl.h>

#include "console/congnuw.h"
#include "console/terminal.h"
#else
#include "console/congnu.h"
#include "console/terminal.h"
#include "tests/support/scripted_terminal.h"
#endif

namespace {

#ifdef RUNHEAD_FUZZ_LINE_MODE
fuzz::ScratchFolder scratch("runheadw_fuzz");
#else
fuzz::ScratchFolder scratch("runhead_fuzz");
#endif

constexpr size_t kShownReply = 72;  // columns 8 to 79 of the prompt field
constexpr mode_t kStoredMode = 0640;

enum Kind { kFile, kLinkToFile, kFifo, kLinkToZero };

// What kvxtitle.rht is made as, with the stored bytes where it is a file.
void make_title_file(Kind kind, std::string_view stored) {
  const char* name = "kvxtitle.rht";
  bool made = true;
  switch (kind) {
    case kFile:
      testsupport::write_file(name, stored);
      made = ::chmod(name, kStoredMode) == 0;
      break;
    case kLinkToFile:
      testsupport::write_file("stored", stored);
      made = ::chmod("stored", kStoredMode) == 0 && ::symlink("stored", name) == 0;
      break;
    case kFifo:
      made = ::mkfifo(name, 0600) == 0;
      break;
    case kLinkToZero:
      made = ::symlink("/dev/zero", name) == 0;
      break;
  }
  if (!made) std::abort();
}

mode_t lstat_mode(const char* name) {
  struct stat st;
  return ::lstat(name, &st) == 0 ? st.st_mode : 0;
}

// Neither a FIFO nor a device is ever read or changed: the run is refused.
void check_refused(int code, Kind kind) {
  if (code != 1) fuzz::broken("a title file that is no regular file was not refused");
  const mode_t type = lstat_mode("kvxtitle.rht") & S_IFMT;
  if (type != (kind == kFifo ? S_IFIFO : S_IFLNK)) fuzz::broken("a refused title file changed");
}

// The encoder is handed a dialogue over a terminal with no key, which it
// never reads: a reply this short never ends the encoding.
void check_round_trip(std::string_view keys) {
#ifdef RUNHEAD_FUZZ_LINE_MODE
  console::FdTerminal no_keys(-1);
  console::LineReader reader(no_keys);
#else
  testsupport::ScriptedTerminal no_keys("");
  console::KeyEditor reader(no_keys);
#endif
  console::Dialogue dialogue(reader);
  std::string_view reply = keys.substr(0, keys.find_first_of("\n\r"));
  if (reply.size() > kShownReply || reply.find(';') != std::string_view::npos) return;
  if (console::utf8_console()) {
    for (const char ch : reply) {
      const auto code = static_cast<unsigned char>(ch);
      if (code >= 0x80 && code < console::kFirstLatin1) return;
    }
  }
  runhead::TitleField encoded;
  int32_t length = 0;
  runhead::encode_reply(dialogue, reply, encoded, length);
  console::PromptField shown;
  runhead::decode_prompt(std::string_view(encoded.data(), length), shown);
  // A Tab shows as a blank, other controls as the screen shows them.
  std::string typed(reply);
  std::replace(typed.begin(), typed.end(), '\t', ' ');
  const std::string expected = suite::shown_text(typed);
  const std::string_view back(shown.data() + 7, expected.size());
  if (back != expected) fuzz::broken("decode(encode(reply)) is not the reply");
  for (size_t col = 8 + expected.size(); col <= shown.size(); ++col) {
    if (shown[col - 1] != ' ') fuzz::broken("decoded reply followed by more");
  }
}

// Runs the program with the keys; returns its exit code.
int run_with_keys(std::string_view keys) {
  char name[] = "runhead";
  char* argv[] = {name, nullptr};
#ifdef RUNHEAD_FUZZ_LINE_MODE
  testsupport::write_file(".keys", keys);
  const int fd = ::open(".keys", O_RDONLY);
  if (fd < 0) std::abort();
  console::FdTerminal terminal(fd);
  console::LineReader reader(terminal);
#else
  testsupport::ScriptedTerminal terminal(keys);
  console::KeyEditor reader(terminal);
#endif
  int code = 0;
  {
    console::Dialogue dialogue(reader);
    testsupport::CapturedStdout capture;
    try {
      code = runhead::runhead_run(dialogue, 1, argv);
    } catch (const suite::ProgramExit& e) {
      code = e.code;
    }
    if (testsupport::first_terminal_control(capture.text(), console::utf8_console()) !=
        std::string::npos) {
      fuzz::broken("a control reached the screen");
    }
  }
#ifdef RUNHEAD_FUZZ_LINE_MODE
  ::close(fd);
#else
  if (terminal.key_mode_depth() != 0) fuzz::broken("key mode left on");
#endif
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool no_file = (data[0] & 1) != 0;
  const bool utf8 = (data[0] & 2) != 0;
  const Kind kind = static_cast<Kind>((data[0] >> 2) & 3);
  testsupport::pretend_utf8_screen(utf8);
  const auto part = fuzz::parts(data + 1, size - 1, 2);
  fuzz::InScratch in_scratch(scratch);
  if (!no_file) make_title_file(kind, part[0]);
  if (!no_file && (kind == kFifo || kind == kLinkToZero)) {
    check_refused(run_with_keys(part[1]), kind);
    return 0;
  }
  const std::string before = testsupport::file_bytes("kvxtitle.rht").value_or("<none>");

  const int code = run_with_keys(part[1]);
  const std::string after = testsupport::file_bytes("kvxtitle.rht").value_or("<none>");
  if (code != 0 && code != 1) fuzz::broken("exit code other than 0 or 1");
  if (code != 0 && after != before) fuzz::broken("error end changed kvxtitle.rht");
  if (!no_file && after != before && (lstat_mode("kvxtitle.rht") & 07777) != kStoredMode) {
    fuzz::broken("stored title lost the mode of the file it replaced");
  }
  if (!no_file && kind == kLinkToFile &&
      testsupport::file_bytes("stored").value_or("<none>") != part[0]) {
    fuzz::broken("the target of a link was written");
  }
  if (code == 0 && after != before &&
      (after.empty() || after.back() != '\n' || after.find('\n') != after.size() - 1)) {
    fuzz::broken("stored title is not one line");
  }
  // Typed letters are stored as references; bytes beyond ASCII can only
  // be those an edit kept from the old title.
  auto ascii = [](const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char ch) { return ch & 0x80; });
  };
  if (utf8 && code == 0 && after != before && ascii(before) && !ascii(after)) {
    fuzz::broken("title stored in a UTF-8 console from an ASCII one is not ASCII");
  }
  check_round_trip(part[1]);
  return 0;
}
