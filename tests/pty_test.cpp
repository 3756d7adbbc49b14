// SPDX-License-Identifier: MIT
// choose on a real pseudo-terminal: keys are typed without Enter, the
// terminal must not echo them, Ctrl-C is a key and not a signal, and the
// terminal's settings are the same after the program as before it, on
// every way out.

#include "tests/support/pty.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/key_screen.h"

namespace {

using testsupport::PtyRun;
using testsupport::same_settings;

std::string ask(const std::string& field) { return testsupport::key_prompt(field); }

// The accepted key echoed once and the line ended; the terminal turns
// the line end into CR LF.
std::string took(char key) { return std::string(1, key) + "\r\r\n"; }

struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string keys;
  std::string screen;
  int code;
};

// Runs choose on a fresh terminal, types the keys once the program reads
// them, and checks the screen, the exit code and the settings afterwards.
void run_case(const Case& c) {
  SCOPED_TRACE(c.what);
  PtyRun run(CHOOSE_BIN, c.args);
  const struct termios& before = run.settings_before();
  ASSERT_TRUE(run.wait_for_key_mode()) << "no key mode; screen: " << run.screen();
  run.type(c.keys);
  ASSERT_TRUE(run.wait_exit()) << "still running; screen: " << run.screen();
  EXPECT_EQ(run.screen(), c.screen);
  EXPECT_EQ(run.term_signal(), 0);
  EXPECT_EQ(run.exit_code(), c.code);
  EXPECT_TRUE(same_settings(run.settings(), before));
}

TEST(ChooseOnTerminal, KeyWithoutEnterIsShownOnce) {
  const Case cases[] = {
      {"key of the set", {"abc", "Pick"}, "b", ask("Pick:") + took('b'), 2},
      {"capital key", {"yn", "Continue"}, "N", ask("Continue? [y/n]:") + took('n'), 2},
      {"Enter takes the default", {"yn", "Go on:y"}, "\r", ask("Go on? [y/n]: y") + took('y'), 1},
      {"any key", {"anykey", "Press a key"}, "q", ask("Press a key:") + took('q'), 0},
  };
  for (const Case& c : cases) run_case(c);
}

TEST(ChooseOnTerminal, CtrlCAndEscEscEndWithTheirCode) {
  const Case cases[] = {
      {"Ctrl-C, anykey", {"anykey", "Press a key"}, "\x03", ask("Press a key:"), 0},
      {"Ctrl-C, akey", {"akey", "Press a key"}, "\x03", ask("Press a key:"), 1},
      {"Ctrl-C, key set", {"abc", "Pick"}, "\x03", ask("Pick:"), 0},
      {"ESC ESC, key set", {"abc", "Pick"}, "\x1b\x1b", ask("Pick:"), 0},
      {"ESC ESC, akey", {"akey", "Pick"}, "\x1b\x1b", ask("Pick:"), 1},
  };
  for (const Case& c : cases) run_case(c);
}

// A signal from outside while the program waits for a key ends it by that
// signal, with the terminal's settings put back first.
TEST(ChooseOnTerminal, SignalWhileWaitingRestoresSettings) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    PtyRun run(CHOOSE_BIN, {"abc", "Pick"});
    const struct termios& before = run.settings_before();
    ASSERT_TRUE(run.wait_for_key_mode());
    EXPECT_FALSE(same_settings(run.settings(), before));
    // Key mode comes on just before the prompt is drawn: the signal is sent
    // once the whole prompt is there and the program waits for the key.
    ASSERT_TRUE(run.wait_for_screen(ask("Pick:"))) << "screen: " << run.screen();
    run.send_signal(sig);
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.term_signal(), sig);
    EXPECT_EQ(run.screen(), ask("Pick:"));
    EXPECT_TRUE(same_settings(run.settings(), before));
  }
}

// Ctrl-Z while choose waits for the key, run from a shell with job
// control: the program stops with the terminal as it was, the line typed
// meanwhile goes to the shell and takes no default, and "fg" draws the
// question again for the key.
TEST(ChooseOnTerminal, CtrlZStopsAndFgAsksAgain) {
  testsupport::PtyOptions options;
  options.job_control = true;
  PtyRun run(CHOOSE_BIN, {"yn", "Overwrite the old pages:y"}, options);
  const struct termios& before = run.settings_before();
  const std::string question = ask("Overwrite the old pages? [y/n]: y");
  std::string screen = question;
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  ASSERT_TRUE(run.wait_for_key_mode()) << "screen: " << run.screen();
  run.type("\x1a");
  screen += "\r\n[stopped]\r\n";
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  EXPECT_TRUE(same_settings(run.settings(), before));
  run.type("ls\n");
  screen += "ls\r\n?\r\n";  // the shell's echo and answer
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  run.type("fg\n");
  screen += "fg\r\n\r" + question;
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  ASSERT_TRUE(run.wait_for_key_mode()) << "screen: " << run.screen();
  run.type("n");
  ASSERT_TRUE(run.wait_exit()) << "screen: " << run.screen();
  EXPECT_EQ(run.screen(), screen + took('n'));
  EXPECT_EQ(run.exit_code(), 2);
  EXPECT_TRUE(same_settings(run.settings(), before));
}

}  // namespace
