// SPDX-License-Identifier: MIT
#include "programs/picswap/names.h"

#include <algorithm>
#include <string>

#include "console/lib0.h"
#include "programs/picswap/encint.h"

namespace picswap {

// Judges file names and derives other names from them. safe_name joins a list of allowed bytes
// with reserved_on_windows, and check_safe_name turns a refusal into the end of the run.
// split_stem finds how long a name's prefix is, and replaced_image joins such a prefix to an
// image's number and ending. The functions share no state.
bool reserved_on_windows(std::string_view name) {
  const std::string_view base = name.substr(0, name.find('.'));
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::string low;
  for (char c : base) low += lower(c);
  if (low == "con" || low == "prn" || low == "aux" || low == "nul") return true;
  // The length test lets com and com10 through, and the digit range lets com0 through.
  return low.size() == 4 && (low.starts_with("com") || low.starts_with("lpt")) && low[3] >= '1' &&
         low[3] <= '9';
}

bool safe_name(std::string_view name) {
  auto safe_byte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '+';
  };
  // The empty test must come first, since front() needs a character.
  return !name.empty() && name.front() != '-' && std::all_of(name.begin(), name.end(), safe_byte) &&
         !reserved_on_windows(name);
}

NumberedStem split_stem(std::string_view stem) {
  // A zero does not start the number, so leading zeros stay in the prefix: img007 gives prefix
  // length 5 and number 7, img10 gives 3 and 10.
  const size_t first = stem.find_first_of("123456789");
  if (first == std::string_view::npos) return {StemForm::kUnnumbered, 0, 0};
  if (first == 0) return {StemForm::kStartsWithDigit, 0, 0};
  int64_t number = 0;
  for (size_t k = first; k < stem.size(); ++k) {
    if (stem[k] < '0' || stem[k] > '9') return {StemForm::kMisnumbered, 0, 0};
    number = number * 10 + (stem[k] - '0');
  }
  return {StemForm::kNumbered, static_cast<int32_t>(first), number};
}

std::string_view image_ending(ImageType type) {
  switch (type) {
    case ImageType::kPng:
      return ".png";
    case ImageType::kSvg:
      return ".svg";
    case ImageType::kGif:
      break;
  }
  // Every ending is four characters long, which lets pages.cpp write ".jpg" over it in place.
  return ".gif";
}

std::string replaced_image(const JpegEntry& jpeg) {
  EncintField digits;
  int32_t length = 0;
  encint(jpeg.jpgsta, length, digits);
  return std::string(jpeg.prefix()) + std::string(digits.data(), length) +
         std::string(image_ending(jpeg.jpgtyp));
}

std::string newh_name(std::string_view page) {
  return std::string(page.substr(0, page.size() - 4)) + "newh";
}

std::string description_name(std::string_view name) {
  std::string d(name);
  // back() needs a name that is not empty.
  d.back() = 'd';
  return d;
}

void check_safe_name(console::Dialogue& dialogue, std::string_view name) {
  if (safe_name(name)) return;
  dialogue.fail("*** picswap: unsafe file name \"" + std::string(name) + "\" in picswap.ind!");
}

}  // namespace picswap
