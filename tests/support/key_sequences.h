// SPDX-License-Identifier: MIT
// Test support: the keys a terminal sends as escape sequences, by name,
// with what each does in the line editor and in a key question. Shared by
// the console's unit tests and the end-to-end tests of the programs.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct EscapeKeyCase {
  std::string name;
  std::string bytes;
  // The reply when the key is pressed on the default "abc" with the
  // cursor on the "c" (Ctrl-E, Ctrl-B), then "!" is typed.
  std::string edited;
  // A bad key in the line editor: one bell, nothing else.
  bool bad_in_line;
  // A bad key in a key question: one bell, no choice. The other keys
  // move the cursor over the default key or do nothing.
  bool bad_in_key_question;
};

// Every named key in each form terminals send, F1 to F12, the editing
// keys without a meaning here, the arrows, Home and End with each
// modifier from Shift (;2) to Ctrl-Alt-Shift (;8), and ESC followed by a
// byte that starts no sequence.
inline std::vector<EscapeKeyCase> escape_key_cases() {
  std::vector<EscapeKeyCase> cases = {
      {"Up", "\x1b[A", "ab!c", false, false},
      {"Up, SS3", "\x1bOA", "ab!c", false, false},
      {"Down", "\x1b[B", "ab!c", false, false},
      {"Down, SS3", "\x1bOB", "ab!c", false, false},
      {"Right", "\x1b[C", "abc!", false, false},
      {"Right, SS3", "\x1bOC", "abc!", false, false},
      {"Right, ESC C",
       "\x1b"
       "C",
       "abc!", false, false},
      {"Left", "\x1b[D", "a!bc", false, false},
      {"Left, SS3", "\x1bOD", "a!bc", false, false},
      {"Left, ESC D",
       "\x1b"
       "D",
       "a!bc", false, false},
      {"Home", "\x1b[H", "!abc", false, false},
      {"Home, SS3", "\x1bOH", "!abc", false, false},
      {"Home, ESC [ 1 ~", "\x1b[1~", "!abc", false, false},
      {"Home, ESC [ 7 ~", "\x1b[7~", "!abc", false, false},
      {"End", "\x1b[F", "abc!", false, false},
      {"End, SS3", "\x1bOF", "abc!", false, false},
      {"End, ESC [ 4 ~", "\x1b[4~", "abc!", false, false},
      {"End, ESC [ 8 ~", "\x1b[8~", "abc!", false, false},
      {"Delete", "\x1b[3~", "ab!", false, true},
      {"Insert", "\x1b[2~", "ab!c", true, true},
      {"Page Up", "\x1b[5~", "ab!c", true, true},
      {"Page Down", "\x1b[6~", "ab!c", true, true},
      {"Shift-Tab", "\x1b[Z", "ab!c", true, true},
      {"keypad 5", "\x1b[E", "ab!c", true, true},
      {"Ctrl-Delete", "\x1b[3;5~", "ab!c", true, true},
      {"a terminal's answer", "\x1b[?1;2c", "ab!c", true, true},
      {"ESC and a byte that starts no sequence", "\x1bx", "ab!c", true, true},
      {"ESC [ and a control byte", "\x1b[\x02", "ab!c", true, true},
      {"ESC O and ESC", "\x1bO\x1b", "ab!c", true, true},
  };
  const char* function_keys[] = {"OP",   "OQ",   "OR",   "OS",   "[15~", "[17~",
                                 "[18~", "[19~", "[20~", "[21~", "[23~", "[24~"};
  // Names and bytes are built by appending: GCC 12 warns wrongly about
  // a literal added to a temporary string.
  for (int f = 1; f <= 12; ++f) {
    std::string name = "F";
    name += std::to_string(f);
    std::string bytes = "\x1b";
    bytes += function_keys[f - 1];
    cases.push_back({name, bytes, "ab!c", true, true});
  }
  const char* modifiers[] = {"Shift",      "Alt",      "Alt-Shift",     "Ctrl",
                             "Ctrl-Shift", "Ctrl-Alt", "Ctrl-Alt-Shift"};
  for (char key : std::string("ABCDHF")) {
    for (int m = 2; m <= 8; ++m) {
      std::string bytes = "\x1b[1;";
      bytes += static_cast<char>('0' + m);
      bytes += key;
      std::string name = modifiers[m - 2];
      name += " ESC [ 1 ; ";
      name += bytes.substr(4);
      cases.push_back({name, bytes, "ab!c", true, true});
    }
  }
  return cases;
}

}  // namespace testsupport
