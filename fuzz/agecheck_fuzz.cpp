// SPDX-License-Identifier: MIT
// Fuzz target for agecheck: its command line, one argument a line (at
// most four), run in a scratch folder that holds an older file "old", a
// newer file "new" and a folder "dir" with a file "dir/inner".
//
// A fault is a crash or sanitizer report, an exit code other than 0, 1
// and 2, output with code 0 or 1, a code 2 without exactly one message
// line led by a blank, a wrong answer for two names of the folder, or a
// file made, changed or removed anywhere (agecheck only looks).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "programs/agecheck/agecheck_run.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fuzz_scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxArgs = 4;

fuzz::ScratchFolder scratch("agecheck_fuzz");

void make_folder() {
  testsupport::write_file("old", "old\n");
  testsupport::write_file("new", "new\n");
  fs::create_directory("dir");
  testsupport::write_file("dir/inner", "inner\n");
  const fs::file_time_type now = fs::file_time_type::clock::now();
  fs::last_write_time("old", now - std::chrono::hours(2));
  fs::last_write_time("new", now - std::chrono::hours(1));
}

// The argument as agecheck takes it: cut at a byte 0, without the blanks
// and control bytes at its end.
std::string taken(const std::string& arg) {
  std::string name = arg.substr(0, arg.find('\0'));
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.pop_back();
  return name;
}

// The answer for two names of the scratch folder's files, or -1.
int known_answer(const std::string& first, const std::string& second) {
  const auto time_of = [](const std::string& name) {
    return name == "old" ? 1 : name == "new" ? 2 : 0;
  };
  const int t1 = time_of(first);
  const int t2 = time_of(second);
  if (t1 == 0) return -1;
  if (second == "missing") return agecheck::kNewer;
  if (t2 == 0) return -1;
  return t1 > t2 ? agecheck::kNewer : agecheck::kNotNewer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args =
      fuzz::lines(std::string_view(reinterpret_cast<const char*>(data), size), kMaxArgs);
  fuzz::InScratch in_scratch(scratch);
  make_folder();
  const std::vector<std::string> before = testsupport::entries(".");

  fuzz::Argv argv("agecheck", args);
  std::string screen;
  int code = 0;
  {
    testsupport::CapturedStdout capture;
    code = agecheck::agecheck_run(argv.argc(), argv.argv());
    screen = capture.text();
  }

  if (code != agecheck::kNotNewer && code != agecheck::kNewer && code != agecheck::kError) {
    fuzz::broken("exit code out of range");
  }
  if (code == agecheck::kError) {
    if (!screen.starts_with(" ") || !screen.ends_with("\n") ||
        screen.find('\n') != screen.size() - 1) {
      fuzz::broken("an error without its one message line");
    }
  } else if (!screen.empty()) {
    fuzz::broken("output with an answer");
  }
  if (args.size() != 2 && code != agecheck::kError) fuzz::broken("wrong argument count answered");
  if (args.size() == 2) {
    const int expected = known_answer(taken(args[0]), taken(args[1]));
    if (expected >= 0 && code != expected) fuzz::broken("wrong answer for the folder's files");
  }

  if (testsupport::entries(".") != before ||
      testsupport::entries("dir") != std::vector<std::string>{"inner"}) {
    fuzz::broken("a file in the folder was made or removed");
  }
  if (testsupport::file_bytes("old") != "old\n" || testsupport::file_bytes("new") != "new\n") {
    fuzz::broken("a file in the folder was changed");
  }
  scratch.check_nothing_outside();
  return 0;
}
