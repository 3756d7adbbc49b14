// SPDX-License-Identifier: MIT
#include "console/terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "common/ending_signals.h"
#include "console/congnu.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/deliverable_signals.h"
#include "tests/support/openpty.h"
#include "tests/support/scripted_run.h"
#include "tests/support/scripted_terminal.h"

namespace console {
namespace {

// A pseudo-terminal whose slave side stands in for standard input.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  struct termios now() {
    struct termios t;
    EXPECT_EQ(tcgetattr(slave_, &t), 0);
    return t;
  }
  void expect_original() {
    const struct termios t = now();
    EXPECT_EQ(t.c_iflag, original_.c_iflag);
    EXPECT_EQ(t.c_oflag, original_.c_oflag);
    EXPECT_EQ(t.c_lflag, original_.c_lflag);
    EXPECT_EQ(t.c_cc[VMIN], original_.c_cc[VMIN]);
  }
  int master_ = -1;
  int slave_ = -1;
  struct termios original_;
};

TEST_F(PtyTest, KeyModeHandsOverEachKeyAndRestores) {
  ASSERT_NE(original_.c_lflag & ICANON, 0u) << "a new pty starts in canonical mode";
  FdTerminal term(slave_);
  term.enter_key_mode();
  term.enter_key_mode();  // nested: still one mode
  const struct termios raw = now();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR | IXON | BRKINT | INPCK | ISTRIP), 0u);
  EXPECT_NE(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);

  // Ctrl-C and CR arrive as bytes, not as a signal or a line feed, and a
  // key is readable without a line end.
  ASSERT_EQ(write(master_, "\x03\r", 2), 2);
  EXPECT_EQ(term.read_byte(), 3);
  EXPECT_EQ(term.read_byte(), 13);

  term.leave_key_mode();
  EXPECT_EQ(now().c_lflag & ICANON, 0u) << "left the inner level only";
  term.leave_key_mode();
  expect_original();
}

TEST_F(PtyTest, ProgramExitUnwindingRestores) {
  FdTerminal term(slave_);
  try {
    KeyModeGuard guard(term);
    ASSERT_EQ(now().c_lflag & ICANON, 0u);
    throw std::runtime_error("exit from deep inside");
  } catch (const std::runtime_error&) {
  }
  expect_original();
}

TEST_F(PtyTest, SignalRestoresThenEndsTheProgram) {
  for (int sig : testsupport::deliverable_signals(suite::ending_signals())) {
    SCOPED_TRACE(sig);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(sig, SIG_DFL);  // as in a program of its own: no sanitizer's handler
      FdTerminal term(slave_);
      term.enter_key_mode();
      kill(getpid(), sig);
      _exit(0);  // only when the signal did not end the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    expect_original();
  }
}

TEST_F(PtyTest, IgnoredSignalStaysIgnored) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGHUP, SIG_IGN);
    FdTerminal term(slave_);
    term.enter_key_mode();
    kill(getpid(), SIGHUP);
    term.leave_key_mode();
    _exit(7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  expect_original();
}

// Ctrl-Z from the shell: the terminal is as it was while the program is
// stopped; on continuing key mode is back and the line is to be redrawn.
TEST_F(PtyTest, StopLeavesKeyModeAndContinueEntersItAgain) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A group of its own whose parent is in the same session: the stop
    // is not discarded as it would be for an orphaned group.
    setpgid(0, 0);
    signal(SIGTSTP, SIG_DFL);
    FdTerminal term(slave_);
    term.enter_key_mode();
    kill(getpid(), SIGTSTP);
    struct termios t;
    tcgetattr(slave_, &t);
    const bool raw_again = (t.c_lflag & (ICANON | ECHO)) == 0;
    const bool redraw = term.read_byte() == Terminal::kRedrawLine;
    term.leave_key_mode();
    _exit(raw_again && redraw ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  expect_original();
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expect_original();
}

// The line editor draws the whole line again after a stop, with the
// cursor where it was, and goes on editing. What a typed key erased of a
// shown default stays erased.
TEST(ScriptedTerminalTest, RedrawAfterContinueShowsTheLineAgain) {
  struct Case {
    const char* what;
    const char* field;
    int cursor;  // the cursor's column when the line is drawn again
  };
  const Case cases[] = {
      {"typed into an empty field, then Ctrl-B", "Name: ", 8},
      {"a shown default replaced by the keys, then Ctrl-B", "Name: a long default", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDialogue<KeyEditor> session;
    ScriptedTerminal& script = session.script();
    script.load("ab\x02\r", 3);  // continued after "ab", Ctrl-B
    PromptField line = make_field(c.field);
    int32_t length = 0;
    testsupport::CapturedStdout capture;
    session.keys().edit_reply(session.dialogue(), line, 7, length);
    std::string drawn = "Name: ab";
    drawn.resize(79, ' ');
    const std::string before = capture.text().substr(0, capture.text().find('\r'));
    const std::string redraw = "\r" + drawn + std::string(80 - c.cursor, '\b');
    EXPECT_NE(capture.text().find(redraw, before.size()), std::string::npos) << capture.text();
    EXPECT_EQ(length, 2);
    EXPECT_EQ(std::string(line.data(), 2), "ab");
    EXPECT_EQ(script.key_mode_depth(), 0);
  }
}

TEST(FdTerminalTest, PipeIsReadAsItComesWithoutTerminalSettings) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "a\r\xff", 3), 3);
  close(fds[1]);
  FdTerminal term(fds[0]);
  term.enter_key_mode();  // not a terminal: nothing to change, nothing fails
  EXPECT_EQ(term.read_byte(), 'a');
  EXPECT_EQ(term.read_byte(), '\r');
  EXPECT_EQ(term.read_byte(), 0xff);
  EXPECT_EQ(term.read_byte(), -1);
  term.leave_key_mode();
  close(fds[0]);
}

TEST(ScriptedTerminalTest, FeedsBytesThenEnd) {
  ScriptedTerminal script(std::string("\x00\x80", 2));
  EXPECT_EQ(script.read_byte(), 0);
  EXPECT_EQ(script.read_byte(), 0x80);
  EXPECT_EQ(script.read_byte(), -1);
  EXPECT_EQ(script.read_byte(), -1);
}

}  // namespace
}  // namespace console
