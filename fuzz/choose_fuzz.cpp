// Fuzz target for choose: its command line and the keys the user types.
//
// Input layout, parts cut at "@@@@": the arguments, one a line (at most
// four); the keys.
//
// A fault is a crash or sanitizer report, key mode left on, an error end
// with a code other than 0 (1 with the key set "akey"), or a chosen key
// whose position is not in the set or whose key does not answer to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/output.h"
#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/terminal.h"
#include "fuzz/support.h"
#include "programs/choose/choose_run.h"

namespace {

constexpr size_t kMaxArgs = 4;

char lowered(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto part = fuzz::parts(data, size, 2);
  const std::vector<std::string> args = fuzz::lines(part[0], kMaxArgs);
  fuzz::Argv argv("choose", args);

  console::reset_history_for_testing();
  console::ScriptedTerminal keys(part[1]);
  console::set_terminal_for_testing(&keys);
  std::string screen;
  bool ended = false;
  int code = 0;
  {
    suite::CaptureOutputForTesting capture;
    try {
      code = choose::choose_run(argv.argc(), argv.argv());
    } catch (const suite::ProgramExit& e) {
      ended = true;
      code = e.code;
    }
    screen = capture.text();
  }
  console::set_terminal_for_testing(nullptr);
  if (keys.key_mode_depth() != 0) fuzz::broken("key mode left on");

  // What the program saw as the key set: the first argument cut at a
  // byte 0 and after 80 bytes, up to its last byte from '!' to '~', or
  // one blank when it has none.
  std::string choices = args.empty() ? "" : args[0].substr(0, args[0].find('\0')).substr(0, 80);
  while (!choices.empty() && (choices.back() <= ' ' || choices.back() > '~')) choices.pop_back();
  if (choices.empty()) choices = " ";  // nothing visible: one blank
  if (ended) {
    if (code != 0 && !(code == 1 && choices == "akey")) fuzz::broken("error exit code");
    return 0;
  }
  if (choices == "akey" || choices == "anykey") {
    if (code != 0) fuzz::broken("any key chosen with a code");
    return 0;
  }
  if (code < 1 || code > static_cast<int>(choices.size())) fuzz::broken("position not in the set");
  // The key echoed before the last line end is the chosen one.
  if (screen.size() < 3 || !screen.ends_with("\r\n")) fuzz::broken("no echo of the key");
  const char echoed = screen[screen.size() - 3];
  if (lowered(echoed) != lowered(choices[code - 1])) fuzz::broken("echoed key not at its position");
  return 0;
}
