// SPDX-License-Identifier: MIT
// Fuzz target for a whole picswap run in a scratch folder: the control
// file, the keys the user types, the image list, one page and one saved
// description.
//
// Input layout, parts cut at "@@@@": picswap.ind, the keys, the image list
// (written as images.pl, _images.pl and doc-images.pl), the page page.html, and the
// saved description savjpegs/img9.jpd.
//
// Every "*** picswap: ..." stop and every engine error exit is an orderly
// end with exit code 1. A fault is a crash or sanitizer report, another
// exit code, key mode left on, a run that ends with 0 whose scripts are
// not complete (their first and six last lines, as many lines in one as
// in the other) or name a device that Windows keeps (CON, NUL, COM1...),
// a run that ends with 1 and leaves a script or a
// temporary one, a file made, changed or removed outside the folder, or a
// rewritten page page.newh that is not the page with some image endings
// (".gif", ".png", ".svg") put as ".jpg", or a byte on the screen that a
// terminal would act on beyond the bell, BS, CR and LF (a control from a
// name or a record; on a screen that speaks UTF-8 for an input of odd
// length, one that reads bytes by themselves for an even one).
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/terminal.h"
#include "programs/picswap/picswap.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/screen_charset_double.h"
#include "tests/support/scripted_terminal.h"

namespace {

fuzz::ScratchFolder scratch("picswap_fuzz");

constexpr std::string_view kBatchEnd =
    "\ncall C:\\kvxsup\\var\\deldir.bat savjpegs\nif exist savjpegs\\* goto perr\n"
    "goto end\n:perr\n"
    "echo *** picswap2: an unexplained error occurred.  Check disk and file attributes.\n:end\n";
constexpr std::string_view kCshEnd =
    "\nrm -r savjpegs\nif (-d savjpegs) goto perr\ngoto end\nperr:\n"
    "echo '*** picswap2: an unexplained error occurred.  Check disk and file attributes.'\n"
    "end:\n";

void check_complete_scripts() {
  const std::string batch = testsupport::file_bytes("picswap2.bat").value_or("<none>");
  const std::string csh = testsupport::file_bytes("picswap2").value_or("<none>");
  if (!batch.starts_with("@echo off\n") || !batch.ends_with(kBatchEnd)) {
    fuzz::broken("batch script not complete");
  }
  if (!csh.starts_with("#!/bin/csh -f\n") || !csh.ends_with(kCshEnd)) {
    fuzz::broken("csh script not complete");
  }
  if (std::count(batch.begin(), batch.end(), '\n') != std::count(csh.begin(), csh.end(), '\n')) {
    fuzz::broken("scripts not in step");
  }
}

// Whether a word of a script line is a name Windows keeps for a device:
// its part before the first "." is CON, PRN, AUX, NUL, or COM or LPT and
// one digit 1 to 9, in any case.
bool device_name(std::string_view word) {
  std::string base(word.substr(0, word.find('.')));
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

// A complete csh script names no device: every name in it is a file.
void check_no_device_name() {
  const std::string csh = testsupport::file_bytes("picswap2").value_or("");
  std::string word;
  for (const char c : csh + "\n") {
    if (c == ' ' || c == '\n' || c == '/' || c == '(' || c == ')') {
      if (device_name(word)) fuzz::broken("a script names a device");
      word.clear();
    } else {
      word += c;
    }
  }
}

// After a run that stopped: no script, not even under a temporary name.
void check_no_script() {
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    if (e.path().filename().string().find("picswap2") != std::string::npos) {
      fuzz::broken("a run that stopped left a script");
    }
  }
}

// The new page differs from the page only where an image's ending became
// ".jpg"; both are as long.
bool only_endings_swapped(const std::string& page, const std::string& newh) {
  if (page.size() != newh.size()) return false;
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == newh[i]) continue;
    // The first byte that differs follows the ending's dot.
    if (i == 0 || i + 3 > page.size()) return false;
    const std::string_view was(page.data() + i - 1, 4);
    if (newh.compare(i - 1, 4, ".jpg") != 0) return false;
    if (was != ".gif" && was != ".png" && was != ".svg") return false;
    i += 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto part = fuzz::parts(data, size, 5);
  fuzz::InScratch in_scratch(scratch);
  testsupport::write_file("picswap.ind", part[0]);
  testsupport::write_file("images.pl", part[2]);
  testsupport::write_file("_images.pl", part[2]);
  testsupport::write_file("doc-images.pl", part[2]);
  testsupport::write_file("page.html", part[3]);
  if (::mkdir("savjpegs", 0755) != 0) std::abort();
  testsupport::write_file("savjpegs/img9.jpd", part[4]);

  testsupport::ScriptedTerminal keys(part[1]);
  const bool utf8 = size % 2 == 1;
  testsupport::pretend_utf8_screen(utf8);
  int code = 0;
  {
    console::KeyEditor editor(keys, utf8);
    console::Dialogue dialogue(editor);
    testsupport::CapturedStdout capture;
    char name[] = "picswap";
    char* argv[] = {name, nullptr};
    try {
      code = picswap::picswap_run(dialogue, 1, argv);
    } catch (const suite::ProgramExit& e) {
      code = e.code;
      if (code != 1) fuzz::broken("error exit code other than 1");
    }
    if (testsupport::first_terminal_control(capture.text(), utf8) != std::string::npos) {
      fuzz::broken("a control reached the screen");
    }
  }
  if (keys.key_mode_depth() != 0) fuzz::broken("key mode left on");
  if (code == 0) {
    check_complete_scripts();
    check_no_device_name();
  } else {
    check_no_script();
  }
  struct stat st;
  if (::stat("page.newh", &st) == 0 &&
      !only_endings_swapped(std::string(part[3]),
                            testsupport::file_bytes("page.newh").value_or("<none>")))
    fuzz::broken("rewritten page changed more than image endings");
  scratch.check_nothing_outside();
  return 0;
}
