// SPDX-License-Identifier: MIT
// Fuzz target for picswap --preview in a scratch folder: the control file,
// the image list, one page, one saved description and the bytes of the
// image files it describes.
//
// Input layout, parts cut at "@@@@": picswap.ind, the image list (written
// as images.pl, _images.pl and doc-images.pl), the page page.html, the saved
// description savjpegs/img9.jpd, and the image bytes, written as img1.gif,
// img2.png, img3.svg, Timg2.png, the new jpegs img1.jpg, img2.jpg,
// img3.jpg and the saved savjpegs/img9.jpg. The image bytes are also read
// by image_size directly.
//
// Every "*** picswap: ..." stop and every engine error exit is an orderly
// end with exit code 1. A fault is a crash or sanitizer report, another
// exit code, a page after exit 0 that is missing, holds a script or links
// to anything but a plain name of the folder, a page left after exit 1,
// any other file made or changed (no script, description file or
// rewritten page), or a byte on the screen that a terminal would act on
// beyond the bell and LF (on a screen that speaks UTF-8 for an input of
// odd length, one that reads bytes by themselves for an even one). Exit
// code 3, an image that cannot be read, is a page written as after 0.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/lib0.h"
#include "programs/picswap/image_size.h"
#include "programs/picswap/preview.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/screen_charset_double.h"
#include "tests/support/scripted_terminal.h"

namespace {

fuzz::ScratchFolder scratch("preview_fuzz");

constexpr const char* kImages[] = {"img1.gif", "img2.png", "img3.svg", "Timg2.png",
                                   "img1.jpg", "img2.jpg", "img3.jpg", "savjpegs/img9.jpg"};

// Every file of the folder with its bytes.
std::map<std::string, std::string> folder() {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
    if (e.is_regular_file())
      files[e.path().string()] = testsupport::file_bytes(e.path().string()).value_or("<none>");
  }
  return files;
}

// A src or href value: a plain name of the folder, or one in savjpegs.
bool plain_link(std::string_view value) {
  if (value.starts_with("savjpegs/")) value.remove_prefix(9);
  if (value.empty() || value.front() == '-') return false;
  for (const char c : value) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

void check_page(const std::string& page) {
  if (!page.starts_with("<!DOCTYPE html>\n") || !page.ends_with("</body>\n</html>\n")) {
    fuzz::broken("preview page not whole");
  }
  if (page.find("<script") != std::string::npos) fuzz::broken("a script in the page");
  for (const std::string_view attr : {" src=\"", " href=\""}) {
    for (size_t at = page.find(attr); at != std::string::npos; at = page.find(attr, at + 1)) {
      const size_t from = at + attr.size();
      const size_t close = page.find('"', from);
      if (close == std::string::npos ||
          !plain_link(std::string_view(page).substr(from, close - from))) {
        fuzz::broken("a link to something but a name of the folder");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto part = fuzz::parts(data, size, 5);
  const picswap::ImageSize stated = picswap::image_size(part[4]);
  if (stated.known && (stated.width == 0 || stated.height == 0)) fuzz::broken("a size of 0");

  fuzz::InScratch in_scratch(scratch);
  testsupport::write_file("picswap.ind", part[0]);
  testsupport::write_file("images.pl", part[1]);
  testsupport::write_file("_images.pl", part[1]);
  testsupport::write_file("doc-images.pl", part[1]);
  testsupport::write_file("page.html", part[2]);
  std::filesystem::create_directory("savjpegs");
  testsupport::write_file("savjpegs/img9.jpd", part[3]);
  for (const char* image : kImages) testsupport::write_file(image, part[4]);
  const auto before = folder();

  const bool utf8 = size % 2 == 1;
  testsupport::pretend_utf8_screen(utf8);
  int code = 0;
  {
    // The preview asks nothing: no key is read.
    testsupport::ScriptedTerminal keys;
    console::KeyEditor editor(keys, utf8);
    console::Dialogue dialogue(editor);
    testsupport::CapturedStdout capture;
    char name[] = "picswap";
    char option[] = "--preview";
    char* argv[] = {name, option, nullptr};
    try {
      code = picswap::picswap_command(dialogue, 2, argv);
    } catch (const suite::ProgramExit& e) {
      code = e.code;
      if (code != 1) fuzz::broken("error exit code other than 1");
    }
    if (testsupport::first_terminal_control(capture.text(), utf8) != std::string::npos) {
      fuzz::broken("a control reached the screen");
    }
  }

  auto after = folder();
  const auto page = after.find("./picswap-preview.html");
  if (code == 0 || code == picswap::kUnreadableImage) {
    if (page == after.end()) fuzz::broken("no preview page after exit 0");
    check_page(page->second);
    after.erase(page);
  } else if (page != after.end()) {
    fuzz::broken("a preview page after exit 1");
  }
  if (after != before) fuzz::broken("a file made or changed besides the page");
  return 0;
}
