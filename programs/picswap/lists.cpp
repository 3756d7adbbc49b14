// SPDX-License-Identifier: MIT
#include "programs/picswap/lists.h"

#include <string>

#include "console/lib0.h"
#include "engine/io.h"
#include "programs/picswap/control.h"
#include "programs/picswap/dialogue.h"
#include "programs/picswap/names.h"

namespace picswap {
namespace {

// The next list line; the lists must be closed before the file ends.
void next_line(NameField& field) {
  if (!read_control_line(kNameField, field.data())) {
    console::fail("*** picswap: premature end to picswap.ind!");
  }
}

// Saved entry i's description: savjpegs, the delimiter, and the name with
// its "jpg" ending turned into "jpd".
void read_saved_description(Run& run, int32_t i) {
  JpegTable& t = run.table;
  const std::string path =
      "savjpegs" + std::string(1, run.dirdel) + description_name(t.entry[i].name());
  const int32_t start = t.jpgend[i - 1];
  int32_t count = 0;
  engine::readfu(path, kFileChannel, kDescCapacity - start, count, t.jpbstr.data() + start);
  t.jpgend[i] = start + count;
}

}  // namespace

void check_jpeg_name(const NameField& field, JpegEntry& jpeg) {
  const std::string_view whole(field.data(), field.size());
  if (field[kNameField - 1] != ' ') {
    console::fail("*** picswap: jpeg file name \"" + std::string(whole) +
                  "\" too long in picswap.ind!");
  }
  if (static_cast<unsigned char>(field[0]) <= ' ') {
    console::fail("*** picswap: invalid jpeg file name \"" + std::string(whole.substr(0, 14)) +
                  "\" in picswap.ind!");
  }
  const std::string_view name = whole.substr(0, whole.find(' '));
  if (!name.ends_with(".jpg")) {
    console::fail("*** picswap: invalid jpeg file name \"" + std::string(whole) +
                  "\" in picswap.ind!");
  }
  const NumberedStem split = split_stem(name.substr(0, name.size() - 4));
  switch (split.form) {
    case StemForm::kUnnumbered:
      console::fail("*** picswap: unnumbered jpeg file name \"" + std::string(name) +
                    "\" in picswap.ind!");
    case StemForm::kStartsWithDigit:
      console::fail("*** picswap: jpeg file name \"" + std::string(name) +
                    "\" may not start with a digit!");
    case StemForm::kMisnumbered:
      console::fail("*** picswap: misnumbered jpeg file name \"" + std::string(name) +
                    "\" in picswap.ind!");
    case StemForm::kNumbered:
      break;
  }
  check_safe_name(name);

  jpeg.jpgnam = field;
  jpeg.jpglen = static_cast<int32_t>(name.size());
  jpeg.jpgpre = split.prefix_length;
  jpeg.jpgnum = static_cast<int32_t>(split.number);  // at most 9 digits in a 14-character name
}

void read_jpeg_lists(Run& run, char askmod) {
  JpegTable& t = run.table;
  t.count = 0;
  t.jpgend[0] = 0;
  run.askmod = askmod;
  int32_t list = kNewList;
  NameField field;
  for (int32_t i = 1;; ++i) {
    if (i == kMaxJpegs + 1) console::fail("*** picswap: too many jpegs!");
    next_line(field);
    if (blank_field({field.data(), field.size()})) {
      if (list == kSavedList) return;
      list = kSavedList;
      next_line(field);
      if (blank_field({field.data(), field.size()})) return;
    }

    JpegEntry& jpeg = t.entry[i];
    check_jpeg_name(field, jpeg);
    jpeg.jpglst = list;
    jpeg.jpgsta = list == kNewList ? kDeclined : kNoGifYet;
    jpeg.jpgchg = 0;
    t.jpgend[i] = t.jpgend[i - 1];
    t.count = i;

    if (list == kNewList) {
      ask_jpeg(run, jpeg);
    } else {
      read_saved_description(run, i);
    }
  }
}

}  // namespace picswap
