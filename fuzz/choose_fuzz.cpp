// SPDX-License-Identifier: MIT
// Fuzz target for choose: its command line and the keys the user types.
//
// Input layout, parts cut at "@@@@": the arguments, one a line (at most
// four); the keys. Each input runs twice: with the console passing bytes,
// and speaking UTF-8 (a key of several bytes is one refused key, a key
// byte above 127 is echoed as its UTF-8 sequence).
//
// A fault is a crash or sanitizer report, key mode left on, an error end
// with a code other than 0 (1 with the key set "akey"), or a chosen key
// whose position is not in the set or whose key does not answer to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_exit.h"
#include "console/charset.h"
#include "console/congnu.h"
#include "console/terminal.h"
#include "programs/choose/choose_run.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/screen_charset_double.h"
#include "tests/support/scripted_terminal.h"

namespace {

constexpr size_t kMaxArgs = 4;

char lowered(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

void run_once(const std::vector<std::string>& args, std::string_view key_bytes, bool utf8) {
  fuzz::Argv argv("choose", args);
  testsupport::pretend_utf8_screen(utf8);
  testsupport::ScriptedTerminal keys(key_bytes);
  console::KeyEditor editor(keys, utf8);
  console::Dialogue dialogue(editor);
  std::string screen;
  bool ended = false;
  int code = 0;
  {
    testsupport::CapturedStdout capture;
    try {
      code = choose::choose_run(dialogue, argv.argc(), argv.argv());
    } catch (const suite::ProgramExit& e) {
      ended = true;
      code = e.code;
    }
    screen = capture.text();
  }
  if (keys.key_mode_depth() != 0) fuzz::broken("key mode left on");

  // What the program saw as the key set: the first argument cut at a
  // byte 0 and after 80 bytes, up to its last byte from '!' to '~', or
  // one blank when it has none.
  std::string choices = args.empty() ? "" : args[0].substr(0, args[0].find('\0')).substr(0, 80);
  while (!choices.empty() && (choices.back() <= ' ' || choices.back() > '~')) choices.pop_back();
  if (choices.empty()) choices = " ";  // nothing visible: one blank
  if (ended) {
    if (code != 0 && !(code == 1 && choices == "akey")) fuzz::broken("error exit code");
    return;
  }
  if (choices == "akey" || choices == "anykey") {
    if (code != 0) fuzz::broken("any key chosen with a code");
    return;
  }
  if (code < 1 || code > static_cast<int>(choices.size())) fuzz::broken("position not in the set");
  // The key echoed before the last line end is the chosen one.
  const char chosen = lowered(choices[code - 1]);
  const bool two_bytes = utf8 && static_cast<unsigned char>(chosen) >= 0x80;
  const size_t echo_size = two_bytes ? 2 : 1;
  if (screen.size() < echo_size + 2 || !screen.ends_with("\r\n")) {
    fuzz::broken("no echo of the key");
  }
  const std::string_view echo(screen.data() + screen.size() - 2 - echo_size, echo_size);
  const auto code_of = static_cast<unsigned char>(chosen);
  const std::string expected = two_bytes ? std::string{static_cast<char>(0xC0 | (code_of >> 6)),
                                                       static_cast<char>(0x80 | (code_of & 0x3F))}
                                         : std::string(1, chosen);
  if (echo.size() == 1 ? lowered(echo[0]) != chosen : echo != expected) {
    fuzz::broken("echoed key not at its position");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto part = fuzz::parts(data, size, 2);
  const std::vector<std::string> args = fuzz::lines(part[0], kMaxArgs);
  run_once(args, part[1], false);
  run_once(args, part[1], true);
  return 0;
}
