// SPDX-License-Identifier: MIT
#include "console/lib0.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "common/channels.h"
#include "common/output.h"
#include "common/program_exit.h"
#include "tests/support/run.h"
#include "tests/support/scripted_run.h"

namespace console {
namespace {

using Outcome = ScriptedOutcome;

// Tests call the library through free functions, and their effects show up in session_'s dialogue.
// gtest builds a new fixture for each test, so no state passes from one test to the next, but an
// errset inside a test lasts across its later runs. libini(7) leaves the exit code at 1, which is
// why the tests choose other codes to prove that errset took effect.
class Lib0Test : public ::testing::Test {
 protected:
  void SetUp() override { libini(7); }

  // Feeds the keys to the call and reports what reached the screen. An empty exit_code means that
  // the call returned normally, which differs from an exit with code 0.
  template <class Call>
  Outcome run(std::string_view keys, Call call) {
    return session_.run(keys, call);
  }

  ScriptedDialogue<KeyEditor> session_;
};

// The table pins two independent rules: leading asterisks ring the bell, and a "!" anywhere in the
// text makes out end the program. So "    check disk!" ends it silently, "** Warning: missing
// title" only rings, and "a!b" ends it although the "!" stands inside a file name.
TEST_F(Lib0Test, MessageLines) {
  const struct {
    const char* text;
    bool fatal;
    std::string screen;
  } cases[] = {
      {"*** IN: prompt too long!", true, "\a*** IN: prompt too long!\n"},
      {"** Warning: missing title", false, "\a** Warning: missing title\n"},
      {"Usage: choose choices \"Prompt\"", false, "Usage: choose choices \"Prompt\"\n"},
      {"    check disk!", true, "    check disk!\n"},
      {"*** Unable to open file a!b", true, "\a*** Unable to open file a!b\n"},
      {"trailing blanks  ", false, "trailing blanks  \n"},
      {"", false, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    errset(3);
    Outcome o = run("", [&] { out(c.text); });
    EXPECT_EQ(o.screen, c.screen);
    EXPECT_EQ(o.exit_code, c.fatal ? std::optional<int>(3) : std::nullopt);
    // out2 writes the same line and never ends the program.
    o = run("", [&] { out2(c.text); });
    EXPECT_EQ(o.screen, c.screen);
    EXPECT_FALSE(o.exit_code.has_value());
    // fail writes the same line and always ends it.
    o = run("", [&] { fail(c.text); });
    EXPECT_EQ(o.screen, c.screen);
    EXPECT_EQ(o.exit_code, 3);
  }
}

// Code 0 must still count as an exit, so it is compared with a value and not with an empty
// optional.
TEST_F(Lib0Test, ErrorExitCode) {
  EXPECT_EQ(run("", [] { out("*** x!"); }).exit_code, 1);  // libini's code
  errset(0);
  EXPECT_EQ(run("", [] { out("*** x!"); }).exit_code, 0);
  errset(1);
  EXPECT_EQ(run("", [] { errxit(); }).exit_code, 1);
}

// Initialising again must undo an earlier errset: the code goes from 4 back to 1 and the work area
// is cleared.
TEST_F(Lib0Test, Libini) {
  errset(4);
  libini(10);
  EXPECT_EQ(session_.dialogue().lib_cm().lunit, 10);
  EXPECT_EQ(session_.dialogue().lib_cm().lstate, -1);
  EXPECT_EQ(session_.dialogue().lib_cm().lerrc, 1);
  for (int32_t w : session_.dialogue().lib_cm().lwork) EXPECT_EQ(w, 0);

  // Setting 4 again shows that the refused call resets the code before it reports, since the exit
  // is 1. The unit was 10 before this call and is 7 after it, so a bad unit falls back to 7 and
  // does not keep the old one.
  errset(4);
  const Outcome o = run("", [] { libini(0); });
  EXPECT_EQ(o.screen, "\a*** PROGRAM ERROR: invalid I/O unit!\n");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(session_.dialogue().lib_cm().lunit, 7);
}

TEST_F(Lib0Test, InRefusesBadPrompts) {
  // Each row breaks one prompt rule. With 77 letters the colon lands in column 78, one past the
  // last column allowed.
  const struct {
    std::string prompt;
    const char* message;
  } cases[] = {
      {"no colon here", "\a*** IN: colon missing after prompt!\n"},
      {std::string(77, 'p') + ": x", "\a*** IN: prompt too long!\n"},
      {"Name:x", "\a*** IN: colon must be followed by a space or question mark!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    errset(2);
    PromptField field = make_field(c.prompt);
    // No keys are supplied, and the expected screen holds the message alone: the prompt is checked
    // before it is drawn or any key is read.
    const Outcome o = run("", [&] { in(field); });
    EXPECT_EQ(o.screen, c.message);
    EXPECT_EQ(o.exit_code, 2);
  }
}

TEST_F(Lib0Test, InReturnsTheReply) {
  // The colon may stand in column 77 (one column left to edit).
  const std::string longest = std::string(76, 'p') + ": z";
  // 76 letters put the colon in column 77 and the blank in 78, which leaves column 79 for the
  // one-character default "z". Enter alone accepts it, and it comes back moved to column 1.
  PromptField field = make_field(longest);
  Outcome o = run("\r", [&] { in(field); });
  EXPECT_FALSE(o.exit_code.has_value());
  EXPECT_EQ(field, make_field("z"));

  // A "?" after the colon is shown as a blank, so the reply starts in column 7 just as it does
  // after a colon and a space.
  field = make_field("Name:?old");
  o = run("new\r", [&] { in(field); });
  // The first typed key wipes the default: three blanks over "old" and three steps back. After
  // "new" the cursor is in column 10, so nine steps back reach column 1 before the line ends.
  EXPECT_EQ(o.screen, drawn("Name: old", 7) + "   " + bs(3) +
                          "n"
                          "e"
                          "w" +
                          bs(9) + "\r\n");
  EXPECT_EQ(field, make_field("new"));
}

// Leading and trailing blanks are left out of the length, while inner ones count, as in "a b" with
// 3. An empty reply gives length 1 and a blank, not 0, so columns 1 to length are never an empty
// range.
TEST_F(Lib0Test, In2StripsLeadingBlanks) {
  const struct {
    const char* keys;
    const char* start;  // columns 1 to length afterwards
    int32_t length;
  } cases[] = {
      {"   abc  \r", "abc", 3}, {"abc\r", "abc", 3},  {"\r", " ", 1},
      {"  x\r", "x", 1},        {" a b\r", "a b", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    PromptField field = make_field("Name: ");
    int32_t length = 0;
    run(c.keys, [&] { in2(field, length); });
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(std::string(field.data(), length), c.start);
  }
}

// The last byte of keys must be the accepted key, because the test compares it with column 1 of
// the field.
struct KeyCase {
  const char* name;
  KeyClass klass;
  const char* good;
  const char* prompt;
  std::string keys;
  char key;
  int refused;  // keys refused before the accepted one
};

// The default is the character in column 8 of the prompt, and a blank there means none. Enter then
// depends on the class: class 1 returns the carriage return itself, while classes 2 and 4 refuse
// it.
TEST_F(Lib0Test, InkeyClasses) {
  const KeyCase cases[] = {
      {"class 5 lowers the key", KeyClass::kGoodLowered, "ynaq", "Go on: n", "Y", 'y', 0},
      {"class 5 enter takes the default", KeyClass::kGoodLowered, "ynaq", "Go on: n", "\r", 'n', 0},
      {"class 5 upper-case default lowered", KeyClass::kGoodLowered, "ynaq", "Go on: Q", "\n", 'q',
       0},
      {"class 5 refuses x", KeyClass::kGoodLowered, "ynaq", "Go on: n", "xa", 'a', 1},
      {"class 4 is exact", KeyClass::kGood, "Yn", "Go on: n", "yY", 'Y', 1},
      {"class 1 any key", KeyClass::kAny, "", "Go on:  ", "\x7f", '\x7f', 0},
      {"class 1 enter without default", KeyClass::kAny, "", "Go on:  ", "\r", '\r', 0},
      {"class 2 takes a blank", KeyClass::kPrinting, "", "Go on:  ", " ", ' ', 0},
      {"class 2 takes tab", KeyClass::kPrinting, "", "Go on:  ", "\t", '\t', 0},
      {"class 2 refuses enter without default", KeyClass::kPrinting, "", "Go on:  ", "\r\x01~", '~',
       2},
      {"class 3 refuses blank and tab", KeyClass::kVisible, "", "Go on:  ", " \t!", '!', 2},
      {"class 4 refuses enter without default", KeyClass::kGood, "yn", "Go on:  ", "\ry", 'y', 1},
      {"up and down do nothing", KeyClass::kGood, "yn", "Go on: n", "\x1b[A\x1b[By", 'y', 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    PromptField field = make_field(c.prompt);
    char key = 0;
    const Outcome o = run(c.keys, [&] { inkey(c.klass, c.good, field, key); });
    EXPECT_FALSE(o.exit_code.has_value());
    EXPECT_EQ(key, c.key);
    std::string screen = drawn(c.prompt, 8);
    // Each refused key costs a bell and a full redraw of the prompt. Up and Down add nothing here,
    // not even a bell.
    for (int i = 0; i < c.refused; ++i) screen += "\a\r" + drawn(c.prompt, 8);
    EXPECT_EQ(o.screen, screen + c.key + "\r\n");
    // The field keeps the raw byte while key holds the result: typing "Y" in class 5 gives 'y' in
    // key but 'Y' in column 1, and Enter on default "n" leaves a carriage return there.
    EXPECT_EQ(field[0], c.keys.back()) << "column 1 holds the last key byte";
  }
}

// The keys are Right, Left in its ESC O form, Left in its ESC [ form, ESC q and y. Unlike a key
// its class refuses, the bad escape sequence only rings and does not redraw the line.
TEST_F(Lib0Test, InkeyArrowsMoveOverTheDefault) {
  PromptField field = make_field("Go on: n");
  char key = 0;
  const Outcome o =
      run("\x1b[C\x1bOD\x1b[D\x1bq"
          "y",
          [&] { inkey(KeyClass::kGoodLowered, "yn", field, key); });
  EXPECT_EQ(key, 'y');
  // Right writes the default and moves past it; Left goes back; a second
  // Left at the start is nothing; ESC q is a bad key.
  EXPECT_EQ(o.screen, drawn("Go on: n", 8) +
                          "n"
                          "\b"
                          "\a"
                          "y\r\n");
}

// The invalid prompt message has no "!", so inkey carries on after it: "Go: ab" still offers "a"
// as the default. With the colon in column 78 the key position would be 80, which ends the program
// with the second message. An invalid class is noticed only once a key has been read, so the
// prompt is already on the screen.
TEST_F(Lib0Test, InkeyBadPromptsAndClass) {
  const struct {
    const char* name;
    std::string prompt;
    KeyClass klass;
    std::string keys;
    std::string screen;
    std::optional<int> exit_code;
  } cases[] = {
      {"colon in column 78", std::string(77, 'p') + ":", KeyClass::kAny, "",
       "\a*** INKEY: Program error: invalid prompt\n"
       "\a*** INCONE: invalid pos:        80\n",
       6},
      {"no blank after the colon", "Go:x", KeyClass::kAny, "\r",
       "\a*** INKEY: Program error: invalid prompt\n" + drawn("Go:x", 5) + "\r\r\n", std::nullopt},
      {"more than one key after the colon", "Go: ab", KeyClass::kAny, "\r",
       "\a*** INKEY: Program error: invalid prompt\n" + drawn("Go: ab", 5) + "a\r\n", std::nullopt},
      {"invalid class after the first key", "Go: ", static_cast<KeyClass>(6), "k",
       drawn("Go:", 5) + "\a*** INKEY: Program error: invalid good!\n", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errset(6);
    PromptField field = make_field(c.prompt);
    char key = 0;
    const Outcome o = run(c.keys, [&] { inkey(c.klass, "", field, key); });
    EXPECT_EQ(o.screen, c.screen);
    EXPECT_EQ(o.exit_code, c.exit_code);
  }
}

// Runs in a fresh folder so that file names are short and known.
class OpennwTest : public Lib0Test {
 protected:
  // An assertion that stops a test early can leave a channel open. Closing here happens while the
  // temporary folder still exists, because the members are destroyed after TearDown.
  void TearDown() override {
    channels_.close_all();
    Lib0Test::TearDown();
  }
  testsupport::InTempDir dir_;
  suite::Channels channels_;  // the test run's file channels
};

TEST_F(OpennwTest, CreatesAFreshFileOnTheChannel) {
  for (const char* old : {"", "old contents\n"}) {
    SCOPED_TRACE(old);
    // The first round starts without the file, the second with old contents, and both must end
    // with an empty file. The blanks after the name in the call are not part of it.
    if (*old != '\0') testsupport::write_file("out.bat", old);
    const Outcome o = run("", [this] { opennw(channels_, 3, "out.bat   "); });
    EXPECT_EQ(o.screen, "");
    EXPECT_FALSE(o.exit_code.has_value());
    EXPECT_EQ(testsupport::read_file("out.bat"), "");
    std::FILE* file = channels_.file(3);
    ASSERT_NE(file, nullptr);
    std::fputs("new\n", file);
    // Closing flushes the buffered text, so the file can be compared only after this.
    ASSERT_TRUE(channels_.close(3));
    EXPECT_EQ(testsupport::read_file("out.bat"), "new\n");
  }
}

// The first message line normally has no "!", so the second one, which does, ends the program. A
// "!" in the name ends it one line earlier. Names are shown up to the first blank and at most 40
// columns, but a leading blank shows all 40: " missing/x" is 10 characters and gets 30 blanks.
TEST_F(OpennwTest, FailuresShowTheName) {
  const std::string check = "    check file permissions and quota!\n";
  const std::string long_name = "missing/" + std::string(50, 'n');
  // Longer than common file systems allow for one name, so even asking whether the file exists
  // fails.
  const std::string too_long_part = std::string(300, 'L');
  // The folder is not empty, so a plain delete of "full" cannot succeed.
  std::filesystem::create_directories("full/inside");
  const struct {
    const char* name;
    std::string file;
    std::string screen;
  } cases[] = {
      {"missing folder", "missing/x", "\a*** Unable to open file missing/x\n" + check},
      {"long name cut to 40", long_name,
       "\a*** Unable to open file " + long_name.substr(0, 40) + "\n" + check},
      {"cut before a blank", "missing/a b", "\a*** Unable to open file missing/a\n" + check},
      {"leading blank shows 40 columns", " missing/x",
       "\a*** Unable to open file  missing/x" + std::string(30, ' ') + "\n" + check},
      {"\"!\" in the name ends after the first line", "missing/w!x",
       "\a*** Unable to open file missing/w!x\n"},
      {"a folder in the way is not deleted", "full", "\a*** Unable to delete file full\n" + check},
      {"the question fails", too_long_part,
       "\a*** Unable to look for file " + too_long_part.substr(0, 40) + "\n    check disk!\n"},
      {"a byte 0 in the name", std::string("a\0b", 3),
       "\a*** Unable to look for file a?b\n    check disk!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errset(8);
    const Outcome o = run("", [&] { opennw(channels_, 2, c.file); });
    EXPECT_EQ(o.screen, c.screen);
    EXPECT_EQ(o.exit_code, 8);
    // A failed open must leave the channel without a file, so that nothing can be written through
    // it.
    EXPECT_EQ(channels_.file(2), nullptr);
  }
  EXPECT_TRUE(std::filesystem::exists("full/inside"));
}

}  // namespace
}  // namespace console
