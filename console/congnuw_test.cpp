// SPDX-License-Identifier: MIT
#include "console/congnuw.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "common/output.h"
#include "common/program_exit.h"
#include "console/charset.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "tests/support/message_lines.h"
#include "tests/support/scripted_run.h"

namespace console {
namespace {

using testsupport::bell_line;

// Stands on the screen without bell_line, unlike the two refusals below, because the reader writes
// it with out2 rather than out.
const std::string kNoneHint = "Enter \"none\" to clear the current value.\n";
const std::string kTryDeleting =
    bell_line("** Try deleting characters with Backspace, Delete, or Ctrl-H");
const std::string kNoControls =
    bell_line("** Control characters such as Tab or Esc cannot be typed here");

// The base holds what run_captured returns: the screen text and the exit code, which stays empty
// when the call returns normally.
struct Outcome : ScriptedOutcome {
  std::string reply;   // the field afterwards, trailing blanks cut
  std::string unread;  // input left after the call
};

// One question with its expected results. The screen includes each repeated prompt and hint in
// order, so a refused line shows up as the prompt written twice.
struct ReplyCase {
  const char* what;
  std::string prompt;
  std::string input;
  std::string screen;
  std::string reply;
};

// Standard input, as the descriptor a test gives it.
class GivenInput : public Terminal {
 public:
  // Replaces the previous descriptor in place, so the LineReader, which keeps a reference to this
  // object, can go on to a new pipe without being rebuilt.
  void use(int fd) { fd_.emplace(fd); }
  int read_byte() override { return fd_->read_byte(); }

 private:
  // Empty until use() is called, so a descriptor must be given before the first read.
  std::optional<FdTerminal> fd_;
};

// Runs a real LineReader and Dialogue over a descriptor chosen per call. The dialogue is built on
// the reader and the reader on the input, so they are set up in that order.
class CongnuwTest : public ::testing::Test {
 protected:
  CongnuwTest() { set_utf8_console(suite::utf8_console()); }
  void SetUp() override { dialogue().libini(7); }

  // The line reader in that character set; the dialogue keeps its exit
  // code.
  void set_utf8_console(bool utf8) {
    // The constructor gets here before a dialogue exists and starts with 1; later calls carry over
    // the code already set.
    const int32_t code = dialogue_ ? dialogue_->lib_cm().lerrc : 1;
    // The old dialogue goes first because it was built over the reader that the next line
    // destroys.
    dialogue_.reset();
    keys_.emplace(input_, utf8);
    dialogue_.emplace(*keys_);
    dialogue().libini(7);
    dialogue().errset(code);
  }
  void set_line_input_fd(int fd) { input_.use(fd); }
  void incon(PromptField& field) { keys_->incon(*dialogue_, field, nullptr); }
  Dialogue& dialogue() { return *dialogue_; }

  // Runs the call with the input bytes on a pipe and the screen captured.
  template <class Call>
  Outcome run(std::string_view input, PromptField& field, Call call) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // The whole input is in the pipe and the write end closed before the call starts, so a reader
    // that wants more meets the end of input instead of waiting.
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    set_line_input_fd(fds[0]);
    Outcome outcome{run_captured(call), "", ""};
    char buf[256];
    // Drains what the call left behind. The closed write end makes read return 0 here, which ends
    // the loop.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) outcome.unread.append(buf, n);
    ::close(fds[0]);
    // Read after the call, which replaces the prompt in this same field with the reply.
    outcome.reply = text_of(field);
    return outcome;
  }

  Outcome ask(std::string_view prompt, std::string_view input) {
    PromptField field = make_field(prompt);
    return run(input, field, [&] { incon(field); });
  }

  // One question that returns the reply.
  void check(const ReplyCase& c) {
    SCOPED_TRACE(c.what);
    const Outcome o = ask(c.prompt, c.input);
    EXPECT_EQ(o.screen, c.screen);
    EXPECT_EQ(o.reply, c.reply);
    EXPECT_EQ(o.exit_code, std::nullopt);
  }

  // Declared before the reader and dialogue that depend on it, so it is destroyed after them.
  GivenInput input_;
  std::optional<LineReader> keys_;
  std::optional<Dialogue> dialogue_;
};

TEST_F(CongnuwTest, RepliesAndDefaults) {
  // In "Name: abc" the colon is in column 5, column 6 is the marker and the default fills columns
  // 7 to 9. The bracketed text overwrites from column 5, which puts the new colon in column 11.
  // The marker alone makes "none" clear the reply, while the hint also needs a default; "Name:?"
  // therefore clears without a hint.
  const ReplyCase cases[] = {
      {"Enter takes the default", "Name: abc", "\n", "Name [abc]: ", "abc"},
      {"a reply replaces it", "Name: abc", "xyz\n", "Name [abc]: ", "xyz"},
      {"leading blanks are kept", "Name: abc", "  x y\n", "Name [abc]: ", "  x y"},
      {"no default: blank reply", "Name: ", "\n", "Name: ", ""},
      {"blanks inside the default", "Title: A & B", "\n", "Title [A & B]: ", "A & B"},
      {"a last line without line end", "Name: ", "abc", "Name: ", "abc"},
      {"only column 80 is no default", std::string("Name: ") + std::string(73, ' ') + "z", "q\n",
       "Name: ", "q"},
      {"only the first line is read", "Name: ", "one\ntwo\n", "Name: ", "one"},
      {"none clears with the ? marker", "Name:?abc", "none\n", kNoneHint + "Name [abc]: ", ""},
      {"a blank and none clears too", "Name:?abc", " none\n", kNoneHint + "Name [abc]: ", ""},
      {"Enter still keeps it", "Name:?abc", "\n", kNoneHint + "Name [abc]: ", "abc"},
      {"none without a default", "Name:?", "none\n", "Name: ", ""},
      {"none is a reply without the marker", "Name: abc", "none\n", "Name [abc]: ", "none"},
      {"none with more is a reply", "Name:?abc", "none x\n", kNoneHint + "Name [abc]: ", "none x"},
      {"two blanks before none", "Name:?abc", "  none\n", kNoneHint + "Name [abc]: ", "  none"},
  };
  for (const ReplyCase& c : cases) check(c);
  // The first line only was taken from the input.
  EXPECT_EQ(ask("Name: ", "one\ntwo\n").unread, "two\n");
}

TEST_F(CongnuwTest, LongLinesAreCutAt80Columns) {
  const std::string line(100, 'x');
  // The Ctrl-C is byte 101. Control bytes are looked for in the field, not in the input, so one
  // that never got into the 80 columns has no effect.
  const Outcome o = ask("N: ", line + "\x03\n");
  EXPECT_EQ(o.reply, std::string(80, 'x'));
  EXPECT_EQ(o.exit_code, std::nullopt);  // the Ctrl-C past column 80 was dropped
}

TEST_F(CongnuwTest, DefaultUpToColumn75) {
  // "T:" then the marker: the default starts in column 4.
  const std::string fits = "T: " + std::string(72, 'd');  // ends in column 75
  // With the default ending in column 75, the bracket closes in column 76 and the colon lands in
  // column 77. One more letter moves the colon to 78, which is refused.
  Outcome o = ask(fits, "\n");
  EXPECT_EQ(o.screen, "T [" + std::string(72, 'd') + "]: ");
  EXPECT_EQ(o.reply, std::string(72, 'd'));

  dialogue().errset(4);
  o = ask(fits + "e", "left\n");  // ends in column 76
  EXPECT_EQ(o.screen, bell_line("*** prompt too long"));
  EXPECT_EQ(o.exit_code, 4);
  // The length is checked before the prompt is written or a line read, so the input is untouched.
  EXPECT_EQ(o.unread, "left\n");
}

TEST_F(CongnuwTest, EndOfInputAndReadError) {
  dialogue().errset(3);
  // Input that ends before any byte is the end of input; a last line with text but no line end
  // would count as a reply.
  Outcome o = ask("Name: abc", "");
  EXPECT_EQ(o.screen, "Name [abc]: " + bell_line("*** INCON: lost keyboard!"));
  EXPECT_EQ(o.exit_code, 3);

  // Reading a folder fails.
  const int dir = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  PromptField field = make_field("Name: ");
  // Set directly, since run() would put its own pipe in place of the folder.
  set_line_input_fd(dir);
  o = Outcome{run_captured([&] { incon(field); }), "", ""};
  ::close(dir);
  EXPECT_EQ(o.screen, "Name: " + bell_line("*** INCON: error during read!"));
  EXPECT_EQ(o.exit_code, 3);
}

TEST_F(CongnuwTest, ControlBytesInTheReply) {
  // Ctrl-C, BS and DEL are searched for first, and the earliest of them decides. Other control
  // bytes count only when none of the three is there, so ESC followed by DEL still gets the
  // deleting hint.
  const ReplyCase asked_again[] = {
      {"BS", "Name: abc", "ab\bc\nxyz\n", "Name [abc]: " + kTryDeleting + "Name [abc]: ", "xyz"},
      {"DEL, then Enter keeps the default", "Name: abc", "ab\x7f\n\n",
       "Name [abc]: " + kTryDeleting + "Name [abc]: ", "abc"},
      {"the hint for none comes again", "Name:?abc", "\b\nnone\n",
       kNoneHint + "Name [abc]: " + kTryDeleting + kNoneHint + "Name [abc]: ", ""},
      {"BS before Ctrl-C", "Name: ", "\b\x03\nok\n", "Name: " + kTryDeleting + "Name: ", "ok"},
      // Any other control byte would go into the caller's file as it is.
      {"an arrow key's ESC", "Name: ", "Ti\x1b[Dtle\nTitle\n",
       "Name: " + kNoControls + "Name: ", "Title"},
      {"a Tab", "Name: abc", "a\tb\n\n", "Name [abc]: " + kNoControls + "Name [abc]: ", "abc"},
      {"NUL and Ctrl-A", "Name: ", std::string("a\0b\x01\nok\n", 9),
       "Name: " + kNoControls + "Name: ", "ok"},
      {"DEL comes first with its own hint", "Name: ", "\x1b\x7f\nok\n",
       "Name: " + kTryDeleting + "Name: ", "ok"},
  };
  // A CR just before the line end (CR LF lines from a file) is part of
  // the line end.
  check({"CR LF", "Name: ", "ok\r\n", "Name: ", "ok"});
  // The k after the CR clears the note that the last byte was a CR, so the CR stays in the field
  // and is refused as a control byte.
  check({"a CR inside the line", "Name: ", "o\rk\nok\n", "Name: " + kNoControls + "Name: ", "ok"});
  for (const ReplyCase& c : asked_again) check(c);

  dialogue().errset(6);
  // In both inputs Ctrl-C comes before any BS, so the program ends without a message. The reverse
  // order, in the table above, asks again.
  for (const char* input : {"ab\x03\n", "\x03\b\n"}) {
    SCOPED_TRACE(input);
    const Outcome o = ask("Name: abc", std::string(input) + "more\n");
    EXPECT_EQ(o.screen, "Name [abc]: ");
    EXPECT_EQ(o.exit_code, 6);
    // The line is read to its end before its bytes are examined, so only the next line remains.
    EXPECT_EQ(o.unread, "more\n");
  }
}

TEST_F(CongnuwTest, In2OnABlankReply) {
  PromptField field = make_field("Name: ");
  int32_t length = 0;
  Outcome o = run("\n", field, [&] { dialogue().in2(field, length); });
  EXPECT_EQ(o.reply, "");
  // A blank reply still has length 1, not 0.
  EXPECT_EQ(length, 1);
  field = make_field("Name: ");
  o = run("   abc  \n", field, [&] { dialogue().in2(field, length); });
  // in2 moves the reply to column 1, so the three leading blanks are not counted; incon alone
  // keeps them.
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(field.data(), 3), "abc");
}

// The key expected from one inkey call, with the class that decides which keys are taken.
struct KeyCase {
  const char* what;
  const char* prompt;
  KeyClass klass;
  std::string input;
  std::string screen;
  char key;
};

TEST_F(CongnuwTest, KeysAreReadAsLines) {
  // A blank first column falls back to the character two columns after the colon: in "Go on: y"
  // the colon is in column 6 and the default in column 8. Without a default the key stays blank,
  // which kGood refuses and kAny takes.
  const KeyCase cases[] = {
      {"Enter takes the default key", "Go on: y", KeyClass::kGoodLowered, "\n", "Go on [y]: ", 'y'},
      {"first letter of the reply", "Go on: y", KeyClass::kGoodLowered, "no\n", "Go on [y]: ", 'n'},
      {"leading blanks skipped", "Go on: y", KeyClass::kGoodLowered, "  N\n", "Go on [y]: ", 'n'},
      {"refused: asked again, no bell", "Go on: y", KeyClass::kGoodLowered, "x\nY\n",
       "Go on [y]: Go on [y]: ", 'y'},
      {"no default, blank refused", "Pick: ", KeyClass::kGood, "\nb\n", "Pick: Pick: ", 'b'},
      {"no default, any key: a blank", "Pick: ", KeyClass::kAny, "\n", "Pick: ", ' '},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    PromptField field = make_field(c.prompt);
    // Starts at 0, which no case expects, so a call that never sets the key fails the check.
    char key = 0;
    const Outcome o = run(c.input, field, [&] { dialogue().inkey(c.klass, "abny", field, key); });
    EXPECT_EQ(o.screen, c.screen);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(o.exit_code, std::nullopt);
    // A refused line is used up whole, so nothing of it is left to answer the repeated question.
    EXPECT_EQ(o.unread, "");
  }
}

// In a UTF-8 console the line's Latin-1 letters come back as one byte
// each and the default's are shown as typed; a line holding a character
// the field cannot hold is refused with a hint and asked again.
TEST_F(CongnuwTest, Utf8LinesAreLatinOneInTheField) {
  const std::string only_latin1 =
      bell_line("** Only the characters of Latin-1 (ISO 8859-1) can be typed here");
  set_utf8_console(true);
  // One bad character refuses the whole line, even after good ones such as the "1 " before the
  // euro sign. Control bytes are checked earlier, so a backspace beside a euro sign gets the
  // deleting hint.
  const ReplyCase cases[] = {
      {"letters typed", "Title: ", "Caf\xc3\xa9 Cr\xc3\xa8me\n", "Title: ", "Caf\xe9 Cr\xe8me"},
      {"the default shown as UTF-8", "Title: Caf\xe9", "\n", "Title [Caf\xc3\xa9]: ", "Caf\xe9"},
      {"the prompt text passes as it is", "\xc3\x9c: x", "\xc3\xbc\n", "\xc3\x9c [x]: ", "\xfc"},
      {"a euro sign, then a line of letters", "Title: Old", "1 \xe2\x82\xac\n\xc3\xa9\n",
       "Title [Old]: " + only_latin1 + "Title [Old]: ", "\xe9"},
      {"a C1 control", "Title: ", "\xc2\x85\nx\n", "Title: " + only_latin1 + "Title: ", "x"},
      {"a stray byte", "Title: ", "\xe9\nx\n", "Title: " + only_latin1 + "Title: ", "x"},
      {"a sequence cut by the line end", "Title: ", "a\xc3\nx\n",
       "Title: " + only_latin1 + "Title: ", "x"},
      {"a backspace is hinted at first", "Title: ", "\b\xe2\x82\xac\nx\n",
       "Title: " + kTryDeleting + "Title: ", "x"},
  };
  for (const ReplyCase& c : cases) check(c);
  // 80 columns of letters; the rest of the line is dropped.
  std::string wide;
  // These are 170 bytes but 85 characters. Columns are counted after translation, so 80 letters
  // fit rather than 40.
  for (int i = 0; i < 85; ++i) wide += "\xc3\xa9";
  const Outcome o = ask("Q: ", wide + "\n");
  EXPECT_EQ(o.reply, std::string(80, '\xe9'));

  // In bytes mode the same bytes are the reply as they are.
  set_utf8_console(false);
  // Without translation each byte takes a column of its own, so the three bytes of the euro sign
  // are three characters of the reply and nothing is refused.
  check({"bytes mode", "Title: Caf\xe9", "\xe2\x82\xac\n", "Title [Caf\xe9]: ", "\xe2\x82\xac"});
}

}  // namespace
}  // namespace console
