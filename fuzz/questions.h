// SPDX-License-Identifier: MIT
// The questions that the console fuzz targets ask one after the other,
// the key classes' test, and the prompt field an input may bring along;
// shared by incone_fuzz (key by key) and inconw_fuzz (whole lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "console/keys.h"
#include "console/lib0.h"

namespace fuzz {

enum class Ask { kIn, kIn2, kInkey };

struct Question {
  Ask ask;
  std::string_view prompt;
  console::KeyClass klass = console::KeyClass::kAny;  // inkey only
  std::string_view good;
};

// A default that fills the field to column 80.
constexpr std::string_view kFullDefault =
    "Q: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";

constexpr Question kQuestions[] = {
    {Ask::kIn, "Running title: Old title", console::KeyClass::kAny, ""},
    {Ask::kIn, "Name:?default", console::KeyClass::kAny, ""},
    {Ask::kIn, "Name: ", console::KeyClass::kAny, ""},
    {Ask::kIn, kFullDefault, console::KeyClass::kAny, ""},
    {Ask::kIn2, "   Title:?  spaced value  ", console::KeyClass::kAny, ""},
    {Ask::kIn2, "Title: x", console::KeyClass::kAny, ""},
    {Ask::kInkey, "Swap it (y/n/a/q): y", console::KeyClass::kGoodLowered, "ynaq"},
    {Ask::kInkey, "Press a key: ", console::KeyClass::kAny, ""},
    {Ask::kInkey, "Key: ", console::KeyClass::kPrinting, ""},
    {Ask::kInkey, "Key: A", console::KeyClass::kVisible, ""},
    {Ask::kInkey, "Yes or no: n", console::KeyClass::kGood, "Yn"},
    {Ask::kInkey, "No colon here", console::KeyClass::kGoodLowered, "ynaq"},
    {Ask::kInkey, "Marker:x", console::KeyClass::kGood, "abc"},
    {Ask::kInkey, "Odd class: ", static_cast<console::KeyClass>(9), "x"},
    {Ask::kIn2, "No colon x", console::KeyClass::kAny, ""},
};
constexpr size_t kQuestionCount = std::size(kQuestions);

// True when inkey may return the key for the class and good keys.
inline bool in_class(console::KeyClass klass, std::string_view good, char key) {
  const unsigned char k = static_cast<unsigned char>(key);
  switch (klass) {
    case console::KeyClass::kAny:
      return true;
    case console::KeyClass::kPrinting:
      return (k >= console::kFirstPrinting && k <= console::kLastPrinting) || k == console::kTab;
    case console::KeyClass::kVisible:
      return k > console::kFirstPrinting && k <= console::kLastPrinting;
    case console::KeyClass::kGood:
      return good.find(key) != good.npos;
    case console::KeyClass::kGoodLowered:
      return !(k >= 'A' && k <= 'Z') && good.find(key) != good.npos;
  }
  return false;
}

// With bit 7 of the options byte set, the next 80 bytes of the rest are
// the prompt field of every question; they are taken off the rest. False
// when the rest is too short for them.
inline bool take_prompt(uint8_t options, std::string_view& rest,
                        std::optional<console::PromptField>& prompt) {
  if ((options & 0x80) == 0) return true;
  if (rest.size() < static_cast<size_t>(console::kFieldWidth)) return false;
  prompt = console::make_field(rest.substr(0, console::kFieldWidth));
  rest.remove_prefix(console::kFieldWidth);
  return true;
}

}  // namespace fuzz
