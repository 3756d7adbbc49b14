// SPDX-License-Identifier: MIT
#include "programs/picswap/dialogue.h"

#include <string>

#include "console/lib0.h"
#include "programs/picswap/scripts.h"

namespace picswap {
namespace {

// The question for one jpeg. The longest name takes a shorter wording so
// that the colon stays within the columns a key prompt may use.
console::PromptField question(std::string_view name) {
  const std::string tail = name.size() < 14 ? " instead of the gif version? [y/n/a/q]:"
                                            : " instead of the gif? [y/n/a/q]:";
  return console::make_field("Do you want to use image " + std::string(name) + tail);
}

}  // namespace

void ask_jpeg(Run& run, JpegEntry& jpeg) {
  char answer = 'n';
  if (run.askmod == '?') {
    console::out2("Press [y] to use the jpeg version or [n] to keep the gif version.  Press [a]");
    console::out2("to use all further jpeg versions, [q] to keep all further gif versions.  You");
    console::out2("may want to load the jpegs and gifs in an image viewer to decide.");
    console::PromptField field = question(jpeg.name());
    console::inkey(console::KeyClass::kGoodLowered, "ynaq", field, answer);
    if (answer == 'a' || answer == 'q') run.askmod = answer;
  }
  if (run.askmod == 'a') answer = 'y';
  if (run.askmod == 'q') answer = 'n';

  if (answer == 'y') {
    jpeg.jpgsta = kNoGifYet;
  } else {
    scripts_declined(jpeg);
  }
}

}  // namespace picswap
