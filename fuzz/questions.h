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
  int32_t klass = 0;  // inkey only
  std::string_view good;
};

// A default that fills the field to column 80.
constexpr std::string_view kFullDefault =
    "Q: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";

constexpr Question kQuestions[] = {
    {Ask::kIn, "Running title: Old title", 0, ""},
    {Ask::kIn, "Name:?default", 0, ""},
    {Ask::kIn, "Name: ", 0, ""},
    {Ask::kIn, kFullDefault, 0, ""},
    {Ask::kIn2, "   Title:?  spaced value  ", 0, ""},
    {Ask::kIn2, "Title: x", 0, ""},
    {Ask::kInkey, "Swap it (y/n/a/q): y", 5, "ynaq"},
    {Ask::kInkey, "Press a key: ", 1, ""},
    {Ask::kInkey, "Key: ", 2, ""},
    {Ask::kInkey, "Key: A", 3, ""},
    {Ask::kInkey, "Yes or no: n", 4, "Yn"},
    {Ask::kInkey, "No colon here", 5, "ynaq"},
    {Ask::kInkey, "Marker:x", 4, "abc"},
    {Ask::kInkey, "Odd class: ", 9, "x"},
    {Ask::kIn2, "No colon x", 0, ""},
};
constexpr size_t kQuestionCount = std::size(kQuestions);

// True when inkey may return the key for the class and good keys.
inline bool in_class(int32_t klass, std::string_view good, char key) {
  const unsigned char k = static_cast<unsigned char>(key);
  switch (klass) {
    case 1:
      return true;
    case 2:
      return (k >= console::kFirstPrinting && k <= console::kLastPrinting) || k == console::kTab;
    case 3:
      return k > console::kFirstPrinting && k <= console::kLastPrinting;
    case 4:
      return good.find(key) != good.npos;
    case 5:
      return !(k >= 'A' && k <= 'Z') && good.find(key) != good.npos;
    default:
      return false;
  }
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
