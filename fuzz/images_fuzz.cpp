// SPDX-License-Identifier: MIT
// Fuzz target for picswap's image-list reader. The input is the whole
// image list; it is read against a fixed jpeg table of new (accepted and
// declined) and saved jpegs, thumbnails included, in a scratch folder where
// the description files are written (entered for each input, removed at
// the process's end).
//
// Every "*** picswap: ..." stop and every engine error exit is an orderly
// end of the run; a crash, a sanitizer report or a broken table invariant
// is a fault. Invariants: a declined jpeg is never matched, a new jpeg is
// matched only to the image of its own number and then has a description
// file of at most one record's size, a saved jpeg's state is 0 or an image
// number, a matched jpeg knows its record's form and its image's type,
// and a link it keeps ends with its HREF value's closing quote, as a page
// holds it (without the folder's mark).
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/channels.h"
#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/lib0.h"
#include "programs/picswap/images.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/scripted_terminal.h"

namespace {

fuzz::ScratchFolder scratch("images_fuzz");
// No question is asked: the dialogue only writes messages and ends the
// run; libini starts it afresh for every input.
testsupport::ScriptedTerminal keys;
console::KeyEditor editor(keys);
console::Dialogue dialogue(editor);
picswap::Run run(dialogue);

struct Jpeg {
  const char* name;
  int32_t list;
  int32_t sta;
  const char* saved;  // the saved description
};

constexpr Jpeg kTable[] = {
    {"img3.jpg", picswap::kNewList, picswap::kNoGifYet, ""},
    {"Timg4.jpg", picswap::kNewList, picswap::kNoGifYet, ""},
    {"img4.jpg", picswap::kNewList, picswap::kNoGifYet, ""},
    {"img5.jpg", picswap::kNewList, picswap::kDeclined, ""},
    {"fig05.jpg", picswap::kNewList, picswap::kNoGifYet, ""},
    {"img3.jpg", picswap::kSavedList, picswap::kNoGifYet, "/x/;\n|<IMG\n >|;\n"},
    {"img9.jpg", picswap::kSavedList, picswap::kNoGifYet, "/t/;\n| >|;\n"},
    {"img7.jpg", picswap::kSavedList, picswap::kNoGifYet,
     "/c/;\n|<IMG\n  STYLE=\"h\"\n ALT=\"c\">|; \n"},
};

std::string jpd_name(const picswap::JpegEntry& e) {
  std::string name(e.name());
  name.back() = 'd';
  return name;
}

void fill_table() {
  picswap::JpegTable& t = run.table;
  t.count = 0;
  t.jpgend[0] = 0;
  for (const Jpeg& j : kTable) {
    const int32_t i = ++t.count;
    picswap::JpegEntry& e = t.entry[i];
    const std::string name = j.name;
    const std::string saved = j.saved;
    e.jpgnam.fill(' ');
    name.copy(e.jpgnam.data(), name.size());
    e.jpglen = static_cast<int32_t>(name.size());
    e.jpgpre = static_cast<int32_t>(name.find_first_of("123456789"));
    e.jpgnum = std::atoi(name.c_str() + e.jpgpre);
    e.jpglst = j.list;
    e.jpgsta = j.sta;
    e.jpgchg = 0;
    e.jpgsrc = picswap::SrcForm::kOwnLine;
    e.jpgtyp = picswap::ImageType::kGif;
    e.jpglnk.length = 0;
    saved.copy(reinterpret_cast<char*>(t.jpbstr.data()) + t.jpgend[i - 1], saved.size());
    t.jpgend[i] = t.jpgend[i - 1] + static_cast<int32_t>(saved.size());
    std::remove(jpd_name(e).c_str());
  }
}

void check_table() {
  const picswap::JpegTable& t = run.table;
  for (int32_t i = 1; i <= t.count; ++i) {
    const picswap::JpegEntry& e = t.entry[i];
    const Jpeg& j = kTable[i - 1];
    if (j.sta == picswap::kDeclined && e.jpgsta != picswap::kDeclined)
      fuzz::broken("declined matched");
    if (e.jpgsta < j.sta) fuzz::broken("state went back");
    if (e.jpgsta > 0) {
      if (e.jpgsrc != picswap::SrcForm::kOwnLine && e.jpgsrc != picswap::SrcForm::kAttribute &&
          e.jpgsrc != picswap::SrcForm::kLinked)
        fuzz::broken("matched jpeg without a record form");
      if (e.jpgtyp != picswap::ImageType::kGif && e.jpgtyp != picswap::ImageType::kPng &&
          e.jpgtyp != picswap::ImageType::kSvg)
        fuzz::broken("matched jpeg without an image type");
      const std::string_view link = e.jpglnk.view();
      if (!link.empty() && (link.back() != '"' || link.find("HREF=\"") == std::string_view::npos ||
                            link.find("|.\"$dir\".q|") != std::string_view::npos))
        fuzz::broken("link not as a page holds it");
    }
    if (e.jpglst == picswap::kNewList && e.jpgsta > 0) {
      if (e.jpgsta != e.jpgnum) fuzz::broken("new jpeg matched to another number");
      struct stat st;
      if (stat(jpd_name(e).c_str(), &st) != 0) fuzz::broken("matched new jpeg without description");
      if (st.st_size > picswap::kRecordCapacity) fuzz::broken("description longer than a record");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InScratch in_scratch(scratch);
  testsupport::write_file("images.pl", std::string_view(reinterpret_cast<const char*>(data), size));
  dialogue.libini(picswap::kConsoleChannel);
  run.imgpfx = '*';
  fill_table();
  {
    testsupport::CapturedStdout capture;
    try {
      picswap::read_image_list(run);
    } catch (const suite::ProgramExit&) {
      // An orderly stop with its message.
    }
  }
  run.channels.close_all();
  check_table();
  return 0;
}
