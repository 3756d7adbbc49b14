// SPDX-License-Identifier: MIT
// Test support for the console library: a dialogue over a console
// module's key input on a scripted terminal, which tests hand to what
// they call; runs a
// call with scripted keys and the screen captured, and catches the
// program exit; the screen's first line and a prompt field's text as the
// tests compare them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/program_exit.h"
#include "common/screen_charset.h"
#include "console/congnu.h"
#include "console/congnuw.h"
#include "console/lib0.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/key_screen.h"
#include "tests/support/scripted_terminal.h"

namespace console {

using testsupport::bs;
using testsupport::drawn;
using testsupport::ScriptedTerminal;

// The text of a prompt field, its trailing blanks cut.
inline std::string text_of(const PromptField& field) {
  std::string text(field.begin(), field.end());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct ScriptedOutcome {
  std::string screen;
  std::optional<int> exit_code;  // set when the program ended
};

// Runs the call with the screen captured and the program exit caught.
template <class Call>
ScriptedOutcome run_captured(Call call) {
  ScriptedOutcome outcome;
  testsupport::CapturedStdout capture;
  try {
    call();
  } catch (const suite::ProgramExit& e) {
    outcome.exit_code = e.code;
  }
  outcome.screen = capture.text();
  return outcome;
}

// Every key must be read, and key mode must be left on every way out.
template <class Call>
ScriptedOutcome run_scripted(ScriptedTerminal& script, std::string_view keys, Call call) {
  script.load(keys);
  ScriptedOutcome outcome = run_captured(call);
  EXPECT_EQ(script.rest(), "") << "keys left unread";
  EXPECT_EQ(script.key_mode_depth(), 0) << "key mode not left";
  return outcome;
}

// A dialogue over the key input Keys (congnu's KeyEditor, congnuw's
// LineReader) reading from a scripted terminal.
template <class Keys = KeyEditor>
class ScriptedDialogue {
 public:
  explicit ScriptedDialogue(bool utf8 = suite::utf8_console()) { reset(utf8); }
  ~ScriptedDialogue() { clear(); }
  ScriptedDialogue(const ScriptedDialogue&) = delete;
  ScriptedDialogue& operator=(const ScriptedDialogue&) = delete;

  // A new key input in that character set and a new dialogue, as at
  // program start: no history, no key begun, lib_cm as libini leaves it.
  void reset(bool utf8) {
    clear();
    keys_.emplace(script_, utf8);
    dialogue_.emplace(*keys_);
  }

  ScriptedTerminal& script() { return script_; }
  Keys& keys() { return *keys_; }
  Dialogue& dialogue() { return *dialogue_; }

  template <class Call>
  ScriptedOutcome run(std::string_view keys, Call call) {
    return run_scripted(script_, keys, call);
  }

 private:
  void clear() {
    dialogue_.reset();
    keys_.reset();
  }

  ScriptedTerminal script_;
  std::optional<Keys> keys_;
  std::optional<Dialogue> dialogue_;
};

}  // namespace console
