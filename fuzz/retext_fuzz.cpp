// SPDX-License-Identifier: MIT
// Fuzz target for a whole retext run in a scratch folder: its command line
// and the two files it reads. The driver's first-call state is reset
// before each run, as a new process would have it.
//
// Input layout, parts cut at "@@@@": the arguments, one a line (at most
// six); the file "s"; the file "i". A file "o" holding "old" with mode
// 0640 is there before each run, so the usual command line is "s", "i",
// "o" and a flag. Two links lead to an open descriptor on the file
// "sink": "l" to /proc/self/fd/N and "m" to /dev/fd/N.
//
// An argument with a "/" is skipped: the run may write only in the
// scratch folder (the fuzzer's own files and the machine's are not its
// to replace), and the links stand for the names that lead elsewhere.
//
// A rewind whose pass ends as it began ends the run by itself; one whose
// passes differ may run long (a text that grows by a byte a pass) or for
// ever (passes that take turns), as its writer asked, so every run here
// ends after kRewinds rewinds, as a stop test would end it.
//
// Every error exit is an orderly end with exit code 1. A fault is a crash
// or sanitizer report, another exit code, a run that ends with 1 and has
// replaced "o" (unless an in-place run names "o" among the files it says
// it has put in place before it stopped), a replaced "o" with another mode, a link that is no
// longer one, a name in the folder that is neither a file of the fixture
// nor an argument (a temporary file left behind), or a file made, changed
// or removed outside the folder, or a byte on the screen that a terminal
// would act on beyond the bell and LF (a control of a name or of the
// substitutions file in a message; on a screen that speaks UTF-8 for an
// input of odd length, one that reads bytes by themselves for an even one).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "programs/retext/args1.h"
#include "programs/retext/retext_run.h"
#include "programs/retext/retxt0.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/screen_charset_double.h"

namespace {

fuzz::ScratchFolder scratch("retext_fuzz");

constexpr size_t kMaxArgs = 6;
constexpr mode_t kOutMode = 0640;

bool is_link(const char* name) {
  struct stat st;
  return ::lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t mode_of(const char* name) {
  struct stat st;
  return ::lstat(name, &st) == 0 ? st.st_mode & 07777 : 0;
}
constexpr int32_t kRewinds = 40;

// True when an in-place run (retext -i subs file...) that ended with an
// error says, in its last line, that it had put in place the first N of
// its files, and "o" is one of them.
bool output_settled(const std::vector<std::string>& args, const std::string& said) {
  // The program sees each argument up to its first NUL, as argv holds it.
  const auto used = [](const std::string& arg) { return retext::used_part(arg.c_str()); };
  if (args.empty() || used(args[0]) != "-i") return false;
  const std::string head = "only the first ";
  const size_t at = said.rfind(head);
  if (at == std::string::npos) return false;
  const size_t settled = std::strtoul(said.c_str() + at + head.size(), nullptr, 10);
  for (size_t i = 2; i < args.size() && i < 2 + settled; ++i) {
    if (used(args[i]) == "o") return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto part = fuzz::parts(data, size, 3);
  const std::vector<std::string> args = fuzz::lines(part[0], kMaxArgs);
  for (const std::string& arg : args) {
    if (arg.find('/') != std::string::npos) return 0;
  }
  fuzz::InScratch in_scratch(scratch);
  testsupport::write_file("s", part[1]);
  testsupport::write_file("i", part[2]);
  testsupport::write_file("o", "old");
  if (::chmod("o", kOutMode) != 0) std::abort();
  const int sink = ::open("sink", O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (sink < 0 || ::symlink(("/proc/self/fd/" + std::to_string(sink)).c_str(), "l") != 0 ||
      ::symlink(("/dev/fd/" + std::to_string(sink)).c_str(), "m") != 0) {
    std::abort();
  }
  fuzz::Argv argv("retext", args);

  const bool utf8 = size % 2 == 1;
  testsupport::pretend_utf8_screen(utf8);
  int code = 0;
  std::string said;
  {
    testsupport::CapturedStdout capture;
    try {
      code = retext::retext_run(argv.argc(), argv.argv(), retext::Watch{kRewinds, nullptr});
    } catch (const suite::ProgramExit& e) {
      code = e.code;
    }
    said = capture.text();
    if (testsupport::first_terminal_control(said, utf8) != std::string::npos) {
      fuzz::broken("a control reached the screen");
    }
  }
  ::close(sink);
  if (code != 0 && code != 1) fuzz::broken("exit code other than 0 or 1");
  const bool replaced = testsupport::file_bytes("o").value_or("<none>") != "old";
  if (code == 1 && replaced && !output_settled(args, said)) {
    fuzz::broken("error end replaced the output");
  }
  if (replaced && mode_of("o") != kOutMode) fuzz::broken("replaced output lost its mode");
  if (!is_link("l") || !is_link("m")) fuzz::broken("a link to a descriptor was replaced");
  // Arguments are cut at their trailing blanks and control bytes, and a
  // name may stand with its leading part only: any argument's prefix may
  // have been written.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    const bool fixture =
        name == "s" || name == "i" || name == "o" || name == "l" || name == "m" || name == "sink";
    const bool named = std::any_of(args.begin(), args.end(),
                                   [&](const std::string& arg) { return arg.starts_with(name); });
    if (!fixture && !named) fuzz::broken("a file neither of the fixture nor named was left");
  }
  scratch.check_nothing_outside();
  return 0;
}
