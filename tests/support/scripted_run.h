// SPDX-License-Identifier: MIT
// Test support for the console library: runs a call with scripted keys on
// the terminal and the screen captured, and catches the program exit; the
// screen's first line and a prompt field's text as the tests compare them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/output.h"
#include "common/program_exit.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "tests/support/key_screen.h"

namespace console {

using testsupport::bs;
using testsupport::drawn;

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
  suite::CaptureOutputForTesting capture;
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
ScriptedOutcome run_scripted(std::string_view keys, Call call) {
  ScriptedTerminal script(keys);
  set_terminal_for_testing(&script);
  ScriptedOutcome outcome = run_captured(call);
  set_terminal_for_testing(nullptr);
  EXPECT_EQ(script.rest(), "") << "keys left unread";
  EXPECT_EQ(script.key_mode_depth(), 0) << "key mode not left";
  return outcome;
}

}  // namespace console
