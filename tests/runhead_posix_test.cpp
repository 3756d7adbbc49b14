// SPDX-License-Identifier: MIT
// End-to-end tests of runhead and runheadw that need a POSIX system: a
// file-size limit, and runs on a pseudo-terminal, where the keys are typed
// one by one and the terminal's settings are compared before and after.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/key_screen.h"
#include "tests/support/message_lines.h"
#include "tests/support/pty.h"
#include "tests/support/run.h"
#include "tests/support/runhead_screens.h"

namespace {

using namespace testsupport::runhead_screens;
using testsupport::bell_line;
using testsupport::bs;
using testsupport::entries;
using testsupport::read_file;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::write_file;

// A title that cannot be written in full leaves the stored one as it was
// and no other file behind.
TEST(Runhead, FailedWriteKeepsTheOldTitle) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    TempDir dir;
    write_file(dir.file("kvxtitle.rht"), kAmpFile);
    const RunResult r = run_in(dir, b, "A much longer title\n", 8);
    EXPECT_EQ(r.out, kWithTitle + question(b, "A & B") + typed(b, 5, "A much longer title") +
                         bell_line("*** Unable to write to kvxtitle.rht; check disc space, file "
                                   "attributes!"));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), kAmpFile);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kvxtitle.rht"});

    // Within the limit the title is written.
    const RunResult ok = run_in(dir, b, "Short\n", 8);
    EXPECT_EQ(ok.exit_code, 0);
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), "Short\n");
  }
}

using testsupport::PtyRun;

// What a terminal shows of the given output: it turns each line end into
// CR LF.
std::string on_terminal(const std::string& out) {
  std::string shown;
  for (char ch : out) shown += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return shown;
}

// Starts a build in the folder on a fresh pseudo-terminal.
std::vector<std::string> in_folder(const TempDir& dir, const Build& b) {
  return {"-c", "cd \"$0\" && exec \"$1\"", dir.path(), b.bin};
}

// Types the keys one at a time, each after the program has echoed the one
// before; false (with the screen shown) when an echo does not come.
::testing::AssertionResult type_one_by_one(PtyRun& run, const std::vector<std::string>& keys,
                                           std::string& screen) {
  for (const std::string& key : keys) {
    run.type(key);
    screen += key;
    if (!run.wait_for_screen(screen)) {
      return ::testing::AssertionFailure() << "screen: " << run.screen();
    }
  }
  return ::testing::AssertionSuccess();
}

// On a real terminal runhead reads key by key: every typed character is
// shown once (by the program, not by the terminal as well), and the
// terminal's settings afterwards are those from before.
TEST(RunheadOnTerminal, TitleTypedKeyByKey) {
  TempDir dir;
  PtyRun run("/bin/sh", in_folder(dir, kRunhead));
  const struct termios& before = run.settings_before();
  ASSERT_TRUE(run.wait_for_key_mode()) << "screen: " << run.screen();
  std::string screen = on_terminal(kWithoutTitle) + question(kRunhead, "");
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  ASSERT_TRUE(
      type_one_by_one(run, {"T", "o", "m", " ", "&", " ", "J", "e", "r", "r", "y"}, screen));
  run.type("\r");
  ASSERT_TRUE(run.wait_exit()) << "screen: " << run.screen();
  EXPECT_EQ(run.screen(), screen + bs(18) + "\r\r\n");
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), "Tom &amp; Jerry\n");
  EXPECT_TRUE(testsupport::same_settings(run.settings(), before));
}

// runhead started on a fresh pseudo-terminal in the folder, with or
// without a shell's job control, and with the signals it inherits as
// ignored.
testsupport::PtyOptions in_folder_on_terminal(const TempDir& dir, bool job_control,
                                              std::vector<int> ignored = {}) {
  testsupport::PtyOptions options;
  options.cwd = dir.path();
  options.job_control = job_control;
  options.ignored = std::move(ignored);
  return options;
}

// Waits for runhead's question with no stored title and for key mode,
// then types "ab"; screen is then what the terminal shows.
::testing::AssertionResult ab_typed_at_the_question(PtyRun& run, std::string& screen) {
  screen = on_terminal(kWithoutTitle) + question(kRunhead, "");
  if (!run.wait_for_screen(screen) || !run.wait_for_key_mode()) {
    return ::testing::AssertionFailure() << "screen: " << run.screen();
  }
  return type_one_by_one(run, {"a", "b"}, screen);
}

// Types "c" and Enter: the run ends with "abc" stored and the terminal's
// settings as they were before it started.
void expect_abc_stored(PtyRun& run, const std::string& screen, const TempDir& dir,
                       const struct termios& before) {
  run.type("c\r");
  ASSERT_TRUE(run.wait_exit()) << "screen: " << run.screen();
  EXPECT_EQ(run.screen(), screen + "c" + bs(10) + "\r\r\n");
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), "abc\n");
  EXPECT_TRUE(testsupport::same_settings(run.settings(), before));
}

// Ctrl-Z at runhead's question, run from a shell with job control: the
// program stops with the terminal as it was before, so what the user then
// types goes to the shell; "fg" continues it with the line drawn again
// and key mode back. Where no shell can continue it, or SIGTSTP is
// ignored, Ctrl-Z is a bad key.
TEST(RunheadOnTerminal, CtrlZStopsUntilTheShellContinues) {
  TempDir dir;
  PtyRun run(RUNHEAD_BIN, {}, in_folder_on_terminal(dir, true));
  const struct termios& before = run.settings_before();
  std::string screen;
  ASSERT_TRUE(ab_typed_at_the_question(run, screen));
  run.type("\x1a");
  screen += "\r\n[stopped]\r\n";
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  EXPECT_TRUE(testsupport::same_settings(run.settings(), before));
  run.type("ls\n");
  screen += "ls\r\n?\r\n";  // the shell's echo and answer
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  run.type("fg\n");
  std::string line = "Title: ab";
  line.resize(79, ' ');
  screen += "fg\r\n\r" + line + bs(70);  // drawn again, the cursor after "ab"
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  ASSERT_TRUE(run.wait_for_key_mode()) << "screen: " << run.screen();
  expect_abc_stored(run, screen, dir, before);
}

TEST(RunheadOnTerminal, CtrlZIsABadKeyWhereItCannotStop) {
  const struct {
    const char* what;
    bool job_control;
    std::vector<int> ignored;
  } cases[] = {
      {"SIGTSTP ignored", true, {SIGTSTP}},
      {"no shell to continue it: the stop is discarded", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PtyRun run(RUNHEAD_BIN, {}, in_folder_on_terminal(dir, c.job_control, c.ignored));
    const struct termios& before = run.settings_before();
    std::string screen;
    ASSERT_TRUE(ab_typed_at_the_question(run, screen));
    run.type("\x1a");
    screen += "\a";
    ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
    expect_abc_stored(run, screen, dir, before);
  }
}

// Starts a build on a fresh pseudo-terminal in a UTF-8 locale.
testsupport::PtyOptions utf8_terminal() {
  testsupport::PtyOptions options;
  options.locale = "C.UTF-8";
  return options;
}

// In a UTF-8 locale, as a user types at a UTF-8 terminal: each letter is
// one key, echoed as typed; the title is stored with numeric references,
// shown back as letters by the next run, and kept by Enter.
TEST(RunheadOnTerminal, Utf8TitleTypedStoredShownAndKept) {
  TempDir dir;
  {
    PtyRun run("/bin/sh", in_folder(dir, kRunhead), utf8_terminal());
    const struct termios& before = run.settings_before();
    ASSERT_TRUE(run.wait_for_key_mode()) << "screen: " << run.screen();
    std::string screen = on_terminal(kWithoutTitle) + question(kRunhead, "");
    ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
    ASSERT_TRUE(type_one_by_one(
        run, {"C", "a", "f", "\xc3\xa9", " ", "C", "r", "\xc3\xa8", "m", "e"}, screen));
    run.type("\r");
    ASSERT_TRUE(run.wait_exit()) << "screen: " << run.screen();
    EXPECT_EQ(run.screen(), screen + bs(17) + "\r\r\n");
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), kCafeCremeStored);
    EXPECT_TRUE(testsupport::same_settings(run.settings(), before));
  }
  PtyRun run("/bin/sh", in_folder(dir, kRunhead), utf8_terminal());
  const std::string screen = on_terminal(kWithTitle) + question_utf8(kCafeCreme, 10);
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  ASSERT_TRUE(run.wait_for_key_mode()) << "screen: " << run.screen();
  run.type("\r");
  ASSERT_TRUE(run.wait_exit()) << "screen: " << run.screen();
  EXPECT_EQ(run.screen(), screen + bs(7) + "\r\r\n");
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), kCafeCremeStored);
}

// Editing in the middle of a shown title with letters: the cursor moves
// over a letter as one column, Backspace takes the whole letter, and the
// rest of the line is drawn again behind it.
TEST(RunheadOnTerminal, Utf8EditingInTheMiddle) {
  TempDir dir;
  write_file(dir.file("kvxtitle.rht"), kCafeCremeStored);
  PtyRun run("/bin/sh", in_folder(dir, kRunhead), utf8_terminal());
  std::string screen = on_terminal(kWithTitle) + question_utf8(kCafeCreme, 10);
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  ASSERT_TRUE(run.wait_for_key_mode()) << "screen: " << run.screen();
  const struct {
    std::string key;
    std::string echo;
  } steps[] = {
      {"\x05", kCafeCreme},                                  // Ctrl-E: to the end
      {"\x02\x02", "\b\b"},                                  // Ctrl-B twice: onto the m
      {"\x7f", "\bme \b\b\b"},                               // Backspace: the è goes
      {"\xc3\xa9", "\xc3\xa9me\b\b"},                        // é typed in its place
      {"\x01\x06\x06\x06", bs(8) + "Caf"},                   // Ctrl-A, Ctrl-F three times
      {"\x7f", "\b\xc3\xa9 Cr\xc3\xa9me \b\b\b\b\b\b\b\b"},  // f goes, é moves left
  };
  for (const auto& step : steps) {
    run.type(step.key);
    screen += step.echo;
    ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  }
  run.type("\r");
  ASSERT_TRUE(run.wait_exit()) << "screen: " << run.screen();
  EXPECT_EQ(run.screen(), screen + bs(9) + "\r\r\n");
  EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), "Ca&#233; Cr&#233;me\n");
}

// runheadw in a UTF-8 locale: the terminal echoes the letters, the
// program stores them as numeric references.
TEST(RunheadOnTerminal, Utf8LineModeStoresReferences) {
  TempDir dir;
  PtyRun run("/bin/sh", in_folder(dir, kRunheadw), utf8_terminal());
  const std::string screen = on_terminal(kWithoutTitle) + question(kRunheadw, "");
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  run.type(kCafeCreme + "\r");
  ASSERT_TRUE(run.wait_exit()) << "screen: " << run.screen();
  EXPECT_EQ(run.screen(), screen + kCafeCreme + "\r\n");
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), kCafeCremeStored);
}

// runheadw leaves the terminal as it is: the terminal echoes the line.
TEST(RunheadOnTerminal, LineModeLeavesTheEchoToTheTerminal) {
  TempDir dir;
  write_file(dir.file("kvxtitle.rht"), "Old\n");
  PtyRun run("/bin/sh", in_folder(dir, kRunheadw));
  const struct termios& before = run.settings_before();
  const std::string screen = on_terminal(kWithTitle) + question(kRunheadw, "Old");
  ASSERT_TRUE(run.wait_for_screen(screen)) << "screen: " << run.screen();
  EXPECT_TRUE(testsupport::same_settings(run.settings(), before));
  run.type("a<b\r");
  ASSERT_TRUE(run.wait_exit()) << "screen: " << run.screen();
  EXPECT_EQ(run.screen(), screen + "a<b\r\n");
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), "a&lt;b\n");
  EXPECT_TRUE(testsupport::same_settings(run.settings(), before));
}

}  // namespace
