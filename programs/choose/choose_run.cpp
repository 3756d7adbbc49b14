// SPDX-License-Identifier: MIT
#include "programs/choose/choose_run.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "common/program_exit.h"
#include "console/keys.h"
#include "console/lib0.h"
#include "programs/argssun/argssun.h"

namespace choose {
namespace {

constexpr std::string_view kUsage = "Usage: choose choices \"Prompt\"";
constexpr std::string_view kTooLong = "*** choose: prompt too long!";
constexpr std::string_view kYesNo = "? [y/n]:";
constexpr int32_t kYesNoWidth = static_cast<int32_t>(kYesNo.size());

// The longest prompt texts that leave the colon in a column inkey takes:
// with a colon added, with "? [y/n]:" added, and with "? [y/n]:" written
// over the text's last two columns (its colon and default key).
constexpr int32_t kLongestText = console::kLastColumn;
constexpr int32_t kLongestWithColon = console::kLastColon - 1;
constexpr int32_t kLongestWithYesNo = console::kLastColon - kYesNoWidth;
constexpr int32_t kLongestOverYesNo = console::kLastColon - kYesNoWidth + 2;

[[noreturn]] void usage_exit(console::Dialogue& dialogue) {
  dialogue.out2(kUsage);
  suite::program_exit(0);
}

bool is_lower(char ch) { return ch >= 'a' && ch <= 'z'; }
bool is_upper(char ch) { return ch >= 'A' && ch <= 'Z'; }

// The key class for inkey and the good keys it is given. A set with both
// small and capital letters is matched exactly; any other set gets the
// class that lowers a typed capital letter. A set of capital
// letters is handed over lowered so that its letters can be chosen with
// either case; the positions stay those of the set as given.
struct KeyChoice {
  console::KeyClass klass;
  std::string good;
};

KeyChoice key_choice(console::Dialogue& dialogue, std::string_view choices) {
  if (choices == "akey") {
    dialogue.errset(1);
    return {console::KeyClass::kAny, std::string(choices)};
  }
  if (choices == "anykey") return {console::KeyClass::kAny, std::string(choices)};
  int lower = 0;
  int upper = 0;
  for (char ch : choices) {
    lower += is_lower(ch) ? 1 : 0;
    upper += is_upper(ch) ? 1 : 0;
  }
  if (lower > 0 && upper > 0) return {console::KeyClass::kGood, std::string(choices)};
  std::string good(choices);
  for (char& ch : good) {
    if (is_upper(ch)) ch = static_cast<char>(ch - 'A' + 'a');
  }
  return {console::KeyClass::kGoodLowered, good};
}

// The prompt text without the double quotes a batch file may wrap it in.
// Nothing left is a usage error.
std::string_view prompt_text(console::Dialogue& dialogue, const argssun::ArgField& arg) {
  std::string_view text = arg.used();
  if (text.back() == '"') text.remove_suffix(1);
  if (text.empty()) usage_exit(dialogue);
  if (text.front() == '"') {
    text.remove_prefix(1);
    if (text.empty()) usage_exit(dialogue);
  }
  return text;
}

// Writes s into the field from column col on.
void put(console::PromptField& field, int32_t col, std::string_view s) {
  s.copy(field.data() + col - 1, s.size());
}

// The prompt field for inkey: the text with a colon and room for the
// default key. For the choices "yn" the question gets "? [y/n]:", and a
// letter written right after the colon becomes the default key.
console::PromptField prompt_field(console::Dialogue& dialogue, std::string_view text, bool yes_no) {
  const int32_t len = static_cast<int32_t>(text.size());
  if (len > kLongestText) dialogue.fail(kTooLong);
  console::PromptField field = console::make_field(text);
  const std::size_t colon = text.find(':');

  if (colon == std::string_view::npos) {
    if (yes_no) {
      if (len > kLongestWithYesNo) dialogue.fail(kTooLong);
      put(field, len + 1, kYesNo);
    } else {
      if (len > kLongestWithColon) dialogue.fail(kTooLong);
      put(field, len + 1, ":");
    }
    return field;
  }

  if (yes_no) {
    if (len > kLongestOverYesNo) dialogue.fail(kTooLong);
    const char def = text.back();
    if (def != 'y' && def != 'n') dialogue.fail("*** choose: invalid y/n default!");
    // "? [y/n]:" over the text's colon and default letter; the default
    // key after its colon and the marker column.
    const int32_t yes_no = len - 1;
    const int32_t colon = yes_no + kYesNoWidth - 1;
    put(field, yes_no, kYesNo);
    field[colon + 1] = def;  // column colon + 2
    return field;
  }

  const int32_t c = static_cast<int32_t>(colon) + 1;
  if (c > console::kLastColon) dialogue.fail(kTooLong);
  if (field[c] != ' ') dialogue.fail("*** choose: colon must be followed by space!");
  for (int32_t col = c + 3; col <= console::kFieldWidth; ++col) {
    if (field[col - 1] != ' ') dialogue.fail("*** choose: default must be a single character!");
  }
  return field;
}

}  // namespace

int choose_run(console::Dialogue& dialogue, int argc, char** argv) {
  dialogue.libini(console::kDefaultChannel);
  dialogue.errset(0);

  constexpr int32_t kMaxArgs = 2;
  argssun::ArgField fields[kMaxArgs];
  int32_t count = 0;
  argssun::args(kMaxArgs, argc, argv, count, fields);
  if (count != 2) usage_exit(dialogue);

  const std::string_view choices = fields[0].used();
  const KeyChoice choice = key_choice(dialogue, choices);
  console::PromptField field =
      prompt_field(dialogue, prompt_text(dialogue, fields[1]), choices == "yn");

  char key = ' ';
  dialogue.inkey(choice.klass, choice.good, field, key);
  if (choice.klass == console::KeyClass::kAny) return 0;
  return static_cast<int>(choice.good.find(key)) + 1;
}

}  // namespace choose
