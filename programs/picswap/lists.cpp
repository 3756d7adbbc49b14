// SPDX-License-Identifier: MIT
#include "programs/picswap/lists.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>

#include "console/lib0.h"
#include "engine/io.h"
#include "programs/picswap/control.h"
#include "programs/picswap/dialogue.h"
#include "programs/picswap/names.h"

namespace picswap {
namespace {

// The next list line; the lists must be closed before the file ends.
void next_line(const suite::Channels& channels, NameField& field) {
  if (!read_control_line(channels, kNameField, field.data())) {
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
  engine::readfu(run.channels, path, kFileChannel, kDescCapacity - start, count,
                 t.jpbstr.data() + start);
  t.jpgend[i] = start + count;
}

// Reads and checks the names of both lists into the table. False when the
// table was filled before the saved list was closed: the kMaxJpegs-th name
// is still taken.
bool read_names(const suite::Channels& channels, JpegTable& t) {
  int32_t list = kNewList;
  NameField field;
  for (int32_t i = 1;; ++i) {
    if (i == kMaxJpegs + 1) return false;
    next_line(channels, field);
    if (blank_field({field.data(), field.size()})) {
      if (list == kSavedList) return true;
      list = kSavedList;
      next_line(channels, field);
      if (blank_field({field.data(), field.size()})) return true;
    }

    JpegEntry& jpeg = t.entry[i];
    check_jpeg_name(field, jpeg);
    jpeg.jpglst = list;
    jpeg.jpgsta = list == kNewList ? kDeclined : kNoGifYet;
    jpeg.jpgchg = 0;
    jpeg.jpglnk.length = 0;
    t.jpgend[i] = t.jpgend[i - 1];
    t.count = i;
  }
}

// A jpeg named twice, in one list or in both, would get the script lines
// of two entries: a saved one moved over a new one, or an accepted one
// deleted as declined. The first name that repeats an earlier one ends
// the run.
void check_no_name_twice(const JpegTable& t) {
  std::array<int32_t, kMaxJpegs> order;
  const auto first = order.begin();
  const auto last = first + t.count;
  std::iota(first, last, 1);
  // By name, and in list order among equal names.
  std::sort(first, last, [&t](int32_t a, int32_t b) {
    const std::string_view na = t.entry[a].name();
    const std::string_view nb = t.entry[b].name();
    return na != nb ? na < nb : a < b;
  });
  int32_t repeat = 0;  // the earliest entry that repeats a name
  for (auto it = first; it != last && it + 1 != last; ++it) {
    if (t.entry[*it].name() == t.entry[*(it + 1)].name() && (repeat == 0 || *(it + 1) < repeat)) {
      repeat = *(it + 1);
    }
  }
  if (repeat != 0) {
    console::fail("*** picswap: jpeg file name \"" + std::string(t.entry[repeat].name()) +
                  "\" given twice in picswap.ind!");
  }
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
  // Every name is read and checked before the first question, so that a
  // name given twice stops the run before anything is decided about it.
  const bool too_many = !read_names(run.channels, t);
  check_no_name_twice(t);
  for (int32_t i = 1; i <= t.count; ++i) {
    if (t.entry[i].jpglst == kNewList) {
      ask_jpeg(run, t.entry[i]);
    } else {
      read_saved_description(run, i);
    }
  }
  if (too_many) console::fail("*** picswap: too many jpegs!");
}

}  // namespace picswap
