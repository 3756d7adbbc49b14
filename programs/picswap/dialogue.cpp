// SPDX-License-Identifier: MIT
#include "programs/picswap/dialogue.h"

#include <string>

#include "console/keys.h"
#include "console/lib0.h"

namespace picswap {
namespace {

constexpr std::string_view kQuestion = "Do you want to use image ";
constexpr std::string_view kLongTail = " instead of the gif version? [y/n/a/q]:";
constexpr std::string_view kShortTail = " instead of the gif? [y/n/a/q]:";

// The question for one jpeg. A name too long for the longer wording takes
// the shorter one, so that the colon stays within the columns a key
// prompt may use.
console::PromptField question(std::string_view name) {
  const bool long_fits =
      kQuestion.size() + name.size() + kLongTail.size() <= static_cast<size_t>(console::kLastColon);
  return console::make_field(std::string(kQuestion) + std::string(name) +
                             std::string(long_fits ? kLongTail : kShortTail));
}

}  // namespace

void ask_jpeg(Run& run, JpegEntry& jpeg) {
  char answer = 'n';
  if (run.askmod == '?') {
    run.dialogue.out2(
        "Press [y] to use the jpeg version or [n] to keep the gif version.  Press [a]");
    run.dialogue.out2(
        "to use all further jpeg versions, [q] to keep all further gif versions.  You");
    run.dialogue.out2("may want to load the jpegs and gifs in an image viewer to decide.");
    console::PromptField field = question(jpeg.name());
    run.dialogue.inkey(console::KeyClass::kGoodLowered, "ynaq", field, answer);
    if (answer == 'a' || answer == 'q') run.askmod = answer;
  }
  if (run.askmod == 'a') answer = 'y';
  if (run.askmod == 'q') answer = 'n';

  if (answer == 'y') jpeg.jpgsta = kNoGifYet;
}

}  // namespace picswap
