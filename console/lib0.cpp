// SPDX-License-Identifier: MIT
// The dialogue's routines over the key input it was built with. Only
// DialogueInUse touches the dialogue in use, for code not handed one.
#include "console/lib0.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/channels.h"
#include "common/file_system.h"
#include "common/last_column.h"
#include "common/output.h"
#include "common/pending_file.h"
#include "common/program_exit.h"
#include "console/field.h"
#include "console/keys.h"
#include "console/module.h"

namespace console {

namespace {

// The dialogue that DialogueInUse put in use; set and cleared by main's
// DialogueInUse only.
Dialogue* in_use = nullptr;

}  // namespace

DialogueInUse::DialogueInUse(Dialogue& dialogue) : before_(in_use) { in_use = &dialogue; }
DialogueInUse::~DialogueInUse() { in_use = before_; }

Dialogue& dialogue_in_use() {
  if (in_use == nullptr) {
    suite::write_out("\a*** PROGRAM ERROR: no dialogue in use!\n");
    suite::program_exit(1);
  }
  return *in_use;
}

// True when the key passes the test of its class. An upper-case letter is
// lowered in place under kGoodLowered. Ends the program on an unknown class.
bool Dialogue::key_of_class(KeyClass klass, std::string_view good, char& key) {
  const unsigned char k = static_cast<unsigned char>(key);
  switch (klass) {
    case KeyClass::kAny:
      return true;
    case KeyClass::kPrinting:
      return (k >= kFirstPrinting && k <= kLastPrinting) || k == kTab;
    case KeyClass::kVisible:
      return k > kFirstPrinting && k <= kLastPrinting;
    case KeyClass::kGoodLowered:
      if (k >= 'A' && k <= 'Z') key = static_cast<char>(k - 'A' + 'a');
      [[fallthrough]];
    case KeyClass::kGood:
      return good.find(key) != std::string_view::npos;
  }
  fail("*** INKEY: Program error: invalid good!");
}

namespace {

// The name as messages show it: its first kShownNameColumns columns
// (blank-filled), cut before the first blank unless that is column 1 or
// there is none.
constexpr std::size_t kShownNameColumns = 40;

std::string shown_name(std::string_view name) {
  std::string shown(name.substr(0, kShownNameColumns));
  shown.resize(kShownNameColumns, ' ');
  const std::size_t blank = shown.find(' ');
  if (blank != std::string::npos && blank > 0) shown.resize(blank);
  return shown;
}

}  // namespace

void Dialogue::fail_twice(std::string_view first, const std::string& shown,
                          std::string_view second) {
  out(std::string(first) + shown);
  fail(second);
}

PromptField make_field(std::string_view text) {
  PromptField field;
  field.fill(' ');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kFieldWidth), field.begin());
  return field;
}

void Dialogue::libini(int32_t channel) {
  lib_cm_.lerrc = 1;
  lib_cm_.lunit = channel > 0 ? channel : kDefaultChannel;
  lib_cm_.lstate = -1;
  std::fill(std::begin(lib_cm_.lwork), std::end(lib_cm_.lwork), 0);
  if (channel <= 0) fail("*** PROGRAM ERROR: invalid I/O unit!");
}

void Dialogue::errset(int32_t code) { lib_cm_.lerrc = code; }

void Dialogue::errxit() {
  // The run's channels are closed by their owner on the way out.
  suite::program_exit(lib_cm_.lerrc);
}

void Dialogue::out2(std::string_view text) {
  outcon(LineEnd::kWrite, text.starts_with('*') ? Bell::kRing : Bell::kNone, text, keys_.utf8());
}

void Dialogue::fail(std::string_view text) {
  out2(text);
  errxit();
}

void Dialogue::out(std::string_view text) {
  if (text.find('!') != std::string_view::npos) fail(text);
  out2(text);
}

void Dialogue::in(PromptField& field) {
  const int32_t c = first_colon(field);
  if (c == 0) fail("*** IN: colon missing after prompt!");
  if (c > kLastColon) fail("*** IN: prompt too long!");
  if (field[c] != ' ' && field[c] != '?') {
    fail("*** IN: colon must be followed by a space or question mark!");
  }
  const bool had_default = !all_blank(field, c + 2, kFieldWidth);
  const bool blank_allowed = field[c] == '?';
  keys_.incon(*this, field, nullptr);
  if (had_default && !blank_allowed && all_blank(field, 1, kFieldWidth)) {
    fail("*** IN: lost default!");
  }
}

void Dialogue::in2(PromptField& field, int32_t& length, ReplyOrigin* origin) {
  keys_.incon(*this, field, origin);
  auto printing = [](char ch) { return static_cast<unsigned char>(ch) > ' '; };
  length = std::max(1, suite::last_column(field, 1, kFieldWidth, printing));
  if (length <= 1) return;
  const int32_t first =
      static_cast<int32_t>(std::find_if(field.begin(), field.end(), printing) - field.begin()) + 1;
  if (first > 1) {
    // Columns after the new length keep what was there.
    std::copy(field.begin() + first - 1, field.begin() + length, field.begin());
    if (origin != nullptr) {
      std::copy(origin->begin() + first - 1, origin->begin() + length, origin->begin());
    }
    length = length - first + 1;
  }
}

void Dialogue::inkey(KeyClass klass, std::string_view good, PromptField& field, char& key) {
  const PromptField copy = field;
  const int32_t c = first_colon(field);
  if (c == 0 || c > kLastColon) out("*** INKEY: Program error: invalid prompt");
  const bool marker_bad = c + 1 <= kFieldWidth && field[c] != ' ';
  if (marker_bad || !all_blank(field, c + 3, kFieldWidth)) {
    out("*** INKEY: Program error: invalid prompt");
  }
  keys_.inconk(*this, KeyStep::kFirst, field, key);
  while (!key_of_class(klass, good, key)) {
    field = copy;
    keys_.inconk(*this, KeyStep::kAgain, field, key);
  }
  keys_.inconk(*this, KeyStep::kAccepted, field, key);
}

namespace {

constexpr std::string_view kCheckPermissions = "    check file permissions and quota!";

// The name without its trailing blanks.
std::string_view trimmed(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

}  // namespace

// Deletes an old file or symbolic link of that name; returns true when
// the name is a device or FIFO, which is written through, never deleted.
bool Dialogue::delete_old(const std::string& path, const std::string& shown) {
  // A byte 0 cannot stand in a file name: the question cannot be asked.
  // The name itself is looked at, not what a symbolic link points to.
  if (path.find('\0') != std::string::npos) {
    fail_twice("*** Unable to look for file ", shown, "    check disk!");
  }
  const suite::NodeKind kind = suite::node_kind(path, false);
  if (kind == suite::NodeKind::kUnknown) {
    fail_twice("*** Unable to look for file ", shown, "    check disk!");
  }
  const bool exists = kind != suite::NodeKind::kNone;
  const bool special = kind == suite::NodeKind::kSpecial;
  // A folder of that name is left alone: it is no file to replace. A file
  // or a symbolic link is removed, so that the new file is made in its
  // place and never where a link points.
  if (exists && !special && (kind == suite::NodeKind::kFolder || std::remove(path.c_str()) != 0)) {
    fail_twice("*** Unable to delete file ", shown, kCheckPermissions);
  }
  return special;
}

void Dialogue::opennw(suite::Channels& channels, int32_t channel, std::string_view name) {
  name = trimmed(name);
  const std::string shown = shown_name(name);
  const std::string path(name);
  const bool special = delete_old(path, shown);

  // What the name opens decides, not the look above: a node swapped for
  // a link or a file meanwhile is never written into.
  const int fd =
      special ? suite::open_to_write_through(path, false).fd : suite::open_new_file(path);
  if (!channels.attach_descriptor(channel, fd, "wb", path)) {
    if (fd >= 0 && !special) std::remove(path.c_str());
    fail_twice("*** Unable to open file ", shown, kCheckPermissions);
  }
}

void Dialogue::opennw_pending(suite::Channels& channels, int32_t channel, std::string_view name,
                              suite::PendingFile& pending) {
  name = trimmed(name);
  const std::string shown = shown_name(name);
  const std::string path(name);
  delete_old(path, shown);
  if (!pending.open(channels, path, channel)) {
    fail_twice("*** Unable to open file ", shown, kCheckPermissions);
  }
}

}  // namespace console
