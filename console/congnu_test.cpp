// SPDX-License-Identifier: MIT
#include "console/congnu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "console/charset.h"
#include "console/field.h"
#include "console/lib0.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/key_sequences.h"
#include "tests/support/scripted_run.h"

namespace console {
namespace {

struct Outcome : ScriptedOutcome {
  std::string reply;  // the field after the call, trailing blanks cut
};

class CongnuTest : public ::testing::Test {
 protected:
  void SetUp() override { dialogue().libini(7); }

  // A new key editor in that character set, as at program start: no
  // history and no key begun; the dialogue keeps its exit code.
  void start_again(bool utf8) {
    const int32_t code = session_.dialogue().lib_cm().lerrc;
    session_.reset(utf8);
    dialogue().libini(7);
    dialogue().errset(code);
  }
  void start_again() { start_again(session_.keys().utf8()); }
  void incon(PromptField& field) { session_.keys().incon(session_.dialogue(), field, nullptr); }
  void idle(float seconds) { session_.dialogue().idle(seconds); }
  ScriptedTerminal& script() { return session_.script(); }
  Dialogue& dialogue() { return session_.dialogue(); }

  // Runs one question through incon with the given keys.
  Outcome ask(std::string_view prompt, std::string_view keys) {
    PromptField field = make_field(prompt);
    return run(keys, field, [&] { incon(field); });
  }

  template <class Call>
  Outcome run(std::string_view keys, PromptField& field, Call call) {
    Outcome outcome{session_.run(keys, call), ""};
    outcome.reply = text_of(field);
    return outcome;
  }

  ScriptedDialogue<KeyEditor> session_;
};

struct EditCase {
  const char* name;
  const char* keys;
  std::string screen_after_drawing;
  const char* reply;
};

// Prompt "Name: abc": colon in column 5, default "abc" in columns 7 to 9,
// so editing starts in column 7.
TEST_F(CongnuTest, EditingKeysEchoAndReply) {
  const std::string erase_default = "   " + bs(3);
  const EditCase cases[] = {
      {"enter keeps default", "\r", bs(6), "abc"},
      {"lf is enter too", "\n", bs(6), "abc"},
      {"typing replaces default", "xy\r", erase_default + "x" + "y" + bs(8), "xy"},
      {"ctrl-e then type appends",
       "\x05"
       "d\r",
       "abc"
       "d" +
           bs(10),
       "abcd"},
      {"ctrl-f then type inserts", "\x06X\r",
       "a"
       "Xbc" +
           bs(2) + bs(8),
       "aXbc"},
      {"ctrl-b and ctrl-a move left", "\x05\x02\x02Z\x01Y\r",
       "abc"
       "\b"
       "\b"
       "Zbc" +
           bs(2) + bs(2) + "YaZbc" + bs(4) + bs(7),
       "YaZbc"},
      {"bs and del at end", "\x05\x08\x7fq\r",
       "abc"
       "\b \b"
       "\b \b"
       "q" +
           bs(8),
       "aq"},
      {"bs in the middle pulls the rest left", "\x06\x06\x08\r",
       "a"
       "b"
       "\bc \b\b" +
           bs(7),
       "ac"},
      {"tab is a blank", "\tx\r",
       erase_default +
           " "
           "x" +
           bs(8),
       " x"},
      {"bs and ctrl-b at start do nothing", "\x08\x02\r", bs(6), "abc"},
      {"arrows with and without introducer",
       "\x1b[C\x1b"
       "C\x1bOD"
       "Z\r",
       "a"
       "b"
       "\b"
       "Zbc" +
           bs(2) + bs(8),
       "aZbc"},
      {"home, then typing inserts", "\x1b[1~Y\r", "Yabc" + bs(3) + bs(7), "Yabc"},
      {"end, then typing appends", "\x1b[F!\r", "abc!" + bs(10), "abc!"},
      {"delete takes the character under the cursor", "\x1b[3~\r", "bc \b\b\b" + bs(6), "bc"},
      {"delete at the end does nothing", "\x05\x1b[3~\r", "abc" + bs(9), "abc"},
      {"a function key is one bad key", "\x1b[15~\x1bOP\r", "\a\a" + bs(6), "abc"},
      {"bad keys ring", "\x04\x1bx\r", "\a\a" + bs(6), "abc"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = ask("Name: abc", c.keys);
    EXPECT_FALSE(o.exit_code.has_value());
    EXPECT_EQ(o.screen, drawn("Name: abc", 7) + c.screen_after_drawing + "\r\n");
    EXPECT_EQ(o.reply, c.reply);
  }
}

// Each key once, on "Name: abc" with the cursor on the "c": what it does
// to the reply (a "!" is typed after it) and how many bells it rings. A
// lone ESC takes the next key with it.
TEST_F(CongnuTest, EscapeSequencesAreOneKeyEach) {
  std::vector<testsupport::EscapeKeyCase> cases = testsupport::escape_key_cases();
  cases.push_back({"a lone ESC", "\x1b", "abc", true, true});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_again();  // Up finds no reply before
    const Outcome o = ask("Name: abc", "\x05\x02" + c.bytes + "!\r");
    EXPECT_FALSE(o.exit_code.has_value());
    EXPECT_EQ(o.reply, c.edited);
    EXPECT_EQ(std::count(o.screen.begin(), o.screen.end(), '\a'), c.bad_in_line ? 1 : 0)
        << ::testing::PrintToString(o.screen);
  }
}

// X Home Y End Z Ctrl-Left W F5 PgUp Enter, as typed at a terminal.
TEST_F(CongnuTest, KeysOfALongerSessionInsertNothingOfTheirOwn) {
  const Outcome o = ask("Title: ",
                        "X\x1b[1~Y\x1b[4~Z\x1b[1;5DW\x1b[15~\x1b[5~"
                        "\r");
  EXPECT_EQ(o.reply, "YXZW");
  EXPECT_EQ(std::count(o.screen.begin(), o.screen.end(), '\a'), 3);
}

// Ctrl-Z stops the program where the terminal can: the line is drawn
// again when it goes on. Where it cannot, Ctrl-Z is a bad key, and in a
// key question the key byte it always was.
TEST_F(CongnuTest, CtrlZStopsWhereTheTerminalCan) {
  const std::string redraw = "\r" + drawn("Name: ab", 9);
  for (bool stoppable : {true, false}) {
    SCOPED_TRACE(stoppable);
    ScriptedTerminal& script = this->script();
    script.load(
        "ab\x1a"
        "c\r");
    script.set_stoppable(stoppable);
    PromptField field = make_field("Name: ");
    const ScriptedOutcome o = run_captured([&] { incon(field); });
    EXPECT_EQ(script.suspends(), 1);
    EXPECT_EQ(text_of(field), "abc");
    const std::string after = stoppable ? redraw : "\a";
    EXPECT_EQ(o.screen, drawn("Name:", 7) + "ab" + after + "c" + bs(9) + "\r\n");
  }
  for (bool stoppable : {true, false}) {
    SCOPED_TRACE(stoppable);
    ScriptedTerminal& script = this->script();
    script.load("\x1ay");
    script.set_stoppable(stoppable);
    PromptField field = make_field("Go on: n");
    char key = 0;
    const ScriptedOutcome o =
        run_captured([&] { dialogue().inkey(KeyClass::kGoodLowered, "ynaq", field, key); });
    EXPECT_EQ(key, 'y');
    const std::string redraw_key =
        stoppable ? "\r" + drawn("Go on: n", 8) : "\a\r" + drawn("Go on: n", 8);
    EXPECT_EQ(o.screen, drawn("Go on: n", 8) + redraw_key + "y\r\n");
  }
}

// Where each reply column came from: the default's column while the user
// neither deleted nor retyped it, 0 once typed or fetched from the
// history. in2 moves it with the reply.
TEST_F(CongnuTest, ReplyOriginFollowsTheEdits) {
  ASSERT_EQ(ask("Q: ", "old\r").reply, "old");
  const struct {
    const char* what;
    const char* prompt;
    std::string keys;
    std::string reply;
    std::vector<int32_t> origin;
  } cases[] = {
      {"the newest reply from the history", "Name: abc", "\x1b[A\r", "old", {0, 0, 0}},
      {"Enter on the default", "Name: abc", "\r", "abc", {7, 8, 9}},
      {"typed in the middle, one deleted",
       "Name: abcd",
       "\x06X\x06\x1b[3~\r",
       "aXbd",
       {7, 0, 8, 10}},
      {"the default replaced", "Name: abc", "xy\r", "xy", {0, 0}},
      {"Up, then Down back to the default",
       "Name: abc",
       "\x1b[A\x1b[B\x05!\r",
       "abc!",
       {7, 8, 9, 0}},
      {"in2 takes the leading blanks off", "Q:   x y", "\r", "x y", {6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PromptField field = make_field(c.prompt);
    ReplyOrigin origin;
    origin.fill(-1);
    int32_t length = 0;
    const Outcome o = run(c.keys, field, [&] { dialogue().in2(field, length, &origin); });
    EXPECT_EQ(std::string(field.data(), length), c.reply);
    EXPECT_EQ(std::vector<int32_t>(origin.begin(), origin.begin() + length), c.origin);
  }
}

TEST_F(CongnuTest, FullFieldRingsTwiceThenStaysSilentUntilAGoodKey) {
  // Colon in column 76: the field is columns 78 and 79.
  const std::string prompt = std::string(75, 'p') + ":";
  const Outcome o = ask(prompt,
                        "abcde\x01"
                        "f\r");
  EXPECT_EQ(o.screen, drawn(prompt, 78) +
                          "a"
                          "b"
                          "\a"
                          "\a" +
                          bs(2) + "\a" + bs(77) + "\r\n");
  EXPECT_EQ(o.reply, "ab");
}

TEST_F(CongnuTest, BlankReplyRefusedWithDefaultUnlessMarked) {
  // Erasing the default and pressing Enter asks again with the default.
  const std::string erased =
      "abc"
      "\b \b"
      "\b \b"
      "\b \b";
  Outcome o = ask("Name: abc", "\x05\x08\x08\x08\r\r");
  EXPECT_EQ(o.screen,
            drawn("Name: abc", 7) + erased + bs(6) + drawn("Name: abc", 7) + bs(6) + "\r\n");
  EXPECT_EQ(o.reply, "abc");

  // The "?" marker shows as a blank and lets the blank reply through.
  PromptField field = make_field("Name:?abc");
  int32_t length = 0;
  o = run("\x05\x08\x08\x08\r", field, [&] { dialogue().in2(field, length); });
  EXPECT_EQ(o.screen, drawn("Name: abc", 7) + erased + bs(6) + "\r\n");
  EXPECT_EQ(o.reply, "");
  EXPECT_EQ(length, 1);

  // No default: Enter on the empty field returns the blank reply.
  o = ask("Name: ", "\r");
  EXPECT_EQ(o.screen, drawn("Name:", 7) + bs(6) + "\r\n");
  EXPECT_EQ(o.reply, "");
}

TEST_F(CongnuTest, HistoryUpAndDown) {
  ASSERT_EQ(ask("Q: ", "one\r").reply, "one");
  ASSERT_EQ(ask("Q: ", "\r").reply, "");  // takes no slot
  ASSERT_EQ(ask("Q: ", "two\r").reply, "two");

  // Up, Up, Up past the oldest (stays), Down, Down back to the typed text.
  const std::string up = "\x1b[A", down = "\x1b[B";
  Outcome o = ask("Q: ", "n" + up + up + up + down + down + "\r");
  const std::string erase1 = " \b", erase3 = "   " + bs(3);
  EXPECT_EQ(o.screen, drawn("Q:", 4) + "n" + "\b" + erase1 + "two" + bs(3) + erase3 + "one" +
                          bs(3) + erase3 + "two" + bs(3) + erase3 + "n" + bs(1) + bs(3) + "\r\n");
  EXPECT_EQ(o.reply, "n");

  // An entry fetched from the ring is accepted by Enter, replaced by typing.
  EXPECT_EQ(ask("Q: ", up + "\r").reply, "n");
  EXPECT_EQ(ask("Q: ", up + up + "x\r").reply, "x");
  EXPECT_EQ(ask("Q: ", "\x1bOA\x1bOA\x05!\r").reply, "n!");
}

TEST_F(CongnuTest, UpBeforeAnyReplyDoesNothing) {
  const Outcome o = ask("Q: abc", "\x1b[A\x1b[B\r");
  EXPECT_EQ(o.screen, drawn("Q: abc", 4) + bs(3) + "\r\n");
  EXPECT_EQ(o.reply, "abc");
}

TEST_F(CongnuTest, EleventhReplyOverwritesTheOldest) {
  for (int i = 1; i <= 11; ++i) {
    std::string reply = "r";
    reply += std::to_string(i);
    ASSERT_EQ(ask("Q: ", reply + "\r").reply, reply);
  }
  // The slot of r1 holds r11 and the question being asked takes r2's slot,
  // so nine Up keys reach r3 and a tenth stays there.
  std::string keys;
  for (int i = 0; i < 9; ++i) keys += "\x1b[A";
  EXPECT_EQ(ask("Q: ", keys + "\r").reply, "r3");
  // r3, the newest reply, went into the slot of r2; the next question takes
  // the slot that held r3, so nine Up keys reach r4 and a tenth stays.
  EXPECT_EQ(ask("Q: ", keys + "\x1b[A\r").reply, "r4");
}

// Up keeps what the field held (a default too) in the reply's own slot;
// Down back to that slot shows it again, or erases the line when it was
// empty.
TEST_F(CongnuTest, DownReturnsToWhatTheFieldHeld) {
  ASSERT_EQ(ask("Q: ", "one\r").reply, "one");
  const std::string up = "\x1b[A", down = "\x1b[B", erase3 = "   " + bs(3);

  Outcome o = ask("Q: abc", up + down + "x\r");
  EXPECT_EQ(o.screen, drawn("Q: abc", 4) + erase3 + "one" + bs(3) + erase3 + "abc" + bs(3) +
                          erase3 + "x" + bs(4) + "\r\n");
  EXPECT_EQ(o.reply, "x");

  o = ask("Q: ", up + down + "\r");
  EXPECT_EQ(o.screen, drawn("Q:", 4) + "x" + bs(1) + " " + bs(1) + bs(3) + "\r\n");
  EXPECT_EQ(o.reply, "");

  // The empty reply took no slot: x is still the newest entry, one before
  // it, and Up stops at the oldest.
  EXPECT_EQ(ask("Q: ", up + "\r").reply, "x");
  EXPECT_EQ(ask("Q: ", up + up + up + "\r").reply, "one");
}

TEST_F(CongnuTest, EndsWithTheErrorExitCode) {
  struct Case {
    const char* name;
    const char* keys;
    int code;
    std::string tail;
  } cases[] = {
      {"ctrl-c", "ab\x03", 4, "ab"},
      {"esc esc", "\x1b\x1b", 0, ""},
      {"esc [ esc is a bad key, not an exit", "\x1b[\x1b\x1b\x1b", 6, "\a"},
      {"end of input", "ab", 5, "ab\a*** error reading keyboard\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogue().errset(c.code);
    const Outcome o = ask("Q: ", c.keys);
    EXPECT_EQ(o.exit_code, c.code);
    EXPECT_EQ(o.screen, drawn("Q:", 4) + c.tail);
  }
}

TEST_F(CongnuTest, InvalidStartColumn) {
  // The number, right-justified in 10 columns, also lands in columns 1 to 10.
  const struct {
    int32_t start;
    const char* number;
  } cases[] = {
      {0, "         0"}, {80, "        80"}, {-80, "        80"}, {-2147483647 - 1, "2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    PromptField line = make_field("x");
    int32_t length = 0;
    // A negative start asked for a single key in that column.
    const Outcome o = run("", line, [&] {
      if (c.start < 0) {
        session_.keys().read_single_key(session_.dialogue(), line, -static_cast<int64_t>(c.start));
      } else {
        session_.keys().edit_reply(session_.dialogue(), line, c.start, length);
      }
    });
    EXPECT_EQ(o.screen, std::string("\a*** INCONE: invalid pos:") + c.number + "\n");
    EXPECT_EQ(o.reply, c.number);
    EXPECT_EQ(o.exit_code, 1);
  }
}

TEST_F(CongnuTest, OutconAndIdle) {
  {
    testsupport::CapturedStdout capture;
    outcon(LineEnd::kNone, Bell::kNone, "ab ", false);
    outcon(LineEnd::kWrite, Bell::kRing, "cd", false);
    idle(0.0f);
    EXPECT_EQ(capture.text(), "ab \acd\n");
  }
  testsupport::CapturedStdout capture;
  dialogue().errset(9);
  try {
    idle(-1.0f);
    ADD_FAILURE() << "negative time returned";
  } catch (const suite::ProgramExit& e) {
    EXPECT_EQ(e.code, 9);
  }
  EXPECT_EQ(capture.text(), "\a*** IDLE: invalid time\n");
}

// In a UTF-8 console a Latin-1 letter is typed as its two bytes, held as
// one byte of the field and shown as one column.
class CongnuUtf8Test : public CongnuTest {
 protected:
  void SetUp() override {
    CongnuTest::SetUp();
    start_again(true);
  }
};

const std::string kEAcute = "\xc3\xa9";  // é as typed and shown
const std::string kEGrave = "\xc3\xa8";  // è
const std::string kEuro = "\xe2\x82\xac";

TEST_F(CongnuUtf8Test, LatinOneLettersAreOneColumn) {
  const std::string erase_default = "   " + bs(3);
  const struct {
    const char* name;
    std::string prompt;
    std::string keys;
    std::string screen;  // from the first key on
    std::string reply;
  } cases[] = {
      {"typed and echoed", "Name: abc", "Caf" + kEAcute + "\r",
       erase_default + "Caf" + kEAcute + bs(10), "Caf\xe9"},
      {"backspace takes the whole letter", "Name: abc", "Cr" + kEGrave + "\x7f" + "e\r",
       erase_default + "Cr" + kEGrave + "\b \b" + "e" + bs(9), "Cre"},
      {"inserted in the middle", "Name: Crme", "\x06\x06" + kEGrave + "\x05\r",
       "Cr" + kEGrave + "me" + bs(2) + "me" + bs(11), "Cr\xe8me"},
      {"moved over and deleted in the middle", "Name: Cr\xe8me", "\x05\x02\x02\x08\r",
       "Cr" + kEGrave + "me" + bs(2) + "\bme \b\b\b" + bs(8), "Crme"},
      {"the no-break space", "Name: ",
       "a\xc2\xa0"
       "b\r",
       "a\xc2\xa0"
       "b" +
           bs(9),
       "a\xa0"
       "b"},
      {"a letter past U+00FF is one bad key", "Name: abc", kEuro + "\r", "\a" + bs(6), "abc"},
      {"a C1 control, a stray byte, a cut sequence: bad keys, two bells", "Name: abc",
       "\xc2\x85\xa9\xc3y\r", "\a\a" + erase_default + "y" + bs(7), "y"},
      {"an emoji is one bad key", "Name: abc", "\xf0\x9f\x98\x80" + kEAcute + "\r",
       "\a" + erase_default + kEAcute + bs(7), "\xe9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = ask(c.prompt, c.keys);
    EXPECT_FALSE(o.exit_code.has_value());
    // The shown default is field text: its letters go out as UTF-8.
    std::string shown_prompt;
    for (char ch : c.prompt) {
      shown_prompt += static_cast<unsigned char>(ch) >= 0x80 ? kEGrave : std::string(1, ch);
    }
    const std::string screen = shown_prompt + std::string(79 - std::string(c.prompt).size(), ' ') +
                               bs(73) + c.screen + "\r\n";
    EXPECT_EQ(o.screen, screen);
    EXPECT_EQ(o.reply, c.reply);
  }
}

TEST_F(CongnuUtf8Test, FieldLimitsStayInColumns) {
  // Colon in column 76: the field is columns 78 and 79.
  const std::string prompt = std::string(75, 'p') + ":";
  const Outcome o = ask(prompt, kEAcute + kEAcute + kEAcute + "\r");
  EXPECT_EQ(o.screen, drawn(prompt, 78) + kEAcute + kEAcute + "\a" + bs(79) + "\r\n");
  EXPECT_EQ(o.reply, "\xe9\xe9");
}

TEST_F(CongnuUtf8Test, ALetterFromTheHistoryIsShownAsTyped) {
  ASSERT_EQ(ask("Q: ", kEAcute + "t" + kEAcute + "\r").reply, "\xe9t\xe9");
  const Outcome o = ask("Q: ", "\x1b[A\r");
  EXPECT_EQ(o.screen, drawn("Q:", 4) + kEAcute + "t" + kEAcute + bs(3) + bs(3) + "\r\n");
  EXPECT_EQ(o.reply, "\xe9t\xe9");
}

// A single key of several bytes is one bad key: one bell and one redraw.
// Only "any key" takes it, and echoes it as it was typed.
TEST_F(CongnuUtf8Test, SingleKeyOfSeveralBytes) {
  const struct {
    const char* name;
    bool utf8;
    KeyClass klass;
    const char* prompt;
    std::string keys;
    int redraws;
    std::string echo;
  } cases[] = {
      {"a letter, then y", true, KeyClass::kGoodLowered, "Go on: n", kEAcute + "y", 1, "y"},
      {"in bytes mode each byte is a bad key", false, KeyClass::kGoodLowered, "Go on: n",
       kEAcute + "y", 2, "y"},
      {"a cut sequence, then y", true, KeyClass::kGoodLowered, "Go on: n", "\xc3y", 1, "y"},
      {"an emoji, then Enter for the default", true, KeyClass::kGoodLowered, "Go on: n",
       "\xf0\x9f\x98\x80\r", 1, "n"},
      {"any key takes it", true, KeyClass::kAny, "Press a key: ", kEuro, 0, kEuro},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_again(c.utf8);
    PromptField field = make_field(c.prompt);
    const int32_t p0 = first_colon(field) + 2;
    char key = 'x';
    const Outcome o = run(c.keys, field, [&] { dialogue().inkey(c.klass, "ynaq", field, key); });
    std::string screen = drawn(c.prompt, p0);
    for (int i = 0; i < c.redraws; ++i) screen += "\a\r" + drawn(c.prompt, p0);
    EXPECT_EQ(o.screen, screen + c.echo + "\r\n");
    EXPECT_EQ(key, c.klass == KeyClass::kAny ? '\0' : c.echo[0]);
  }
}

}  // namespace
}  // namespace console
