// SPDX-License-Identifier: MIT
// End-to-end tests of choose: keys are piped to the built program and its
// screen bytes and exit code are compared byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/key_screen.h"
#include "tests/support/key_sequences.h"
#include "tests/support/message_lines.h"
#include "tests/support/run.h"

namespace {

using testsupport::bell_line;
using testsupport::drawn;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;

const std::string kUsage = "Usage: choose choices \"Prompt\"\n";

std::string ask(const std::string& field) { return testsupport::key_prompt(field); }

// A refused key: bell, back to column 1, the prompt drawn again.
std::string again(const std::string& field) { return "\a\r" + ask(field); }

// The accepted key echoed on the default column, and the line ended.
std::string took(char key) { return std::string(1, key) + "\r\n"; }
std::string took(const std::string& key) { return key + "\r\n"; }

const std::string kBell = "\a";
const std::string kRefused = "\a\r";  // bell, back to column 1
const std::string kBadPrompt = "\a*** INKEY: Program error: invalid prompt\n";

const std::string kNoKeys = bell_line("*** error reading keyboard");

struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string keys;
  std::string out;
  int code;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.input = c.keys;
    const RunResult r = run_program(CHOOSE_BIN, c.args, options);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Choose, YesNoQuestions) {
  run_cases({
      {"no colon: no default, Enter refused, capital N",
       {"yn", "Continue"},
       "\rN",
       ask("Continue? [y/n]:") + again("Continue? [y/n]:") + took('n'),
       2},
      {"letter right after the colon is the default",
       {"yn", "Go on:y"},
       "\r",
       ask("Go on? [y/n]: y") + took('y'),
       1},
      {"default n, y typed", {"yn", "Go on:n"}, "y", ask("Go on? [y/n]: n") + took('y'), 1},
      {"a blank between colon and letter leaves a bad prompt",
       {"yn", "Go: y"},
       "\ry",
       bell_line("*** INKEY: Program error: invalid prompt") + ask("Go:? [y/n]: y") +
           again("Go:? [y/n]: y") + took('y'),
       1},
      {"other keys refused",
       {"yn", "Continue"},
       "xn",
       ask("Continue? [y/n]:") + again("Continue? [y/n]:") + took('n'),
       2},
  });
}

TEST(Choose, KeySets) {
  run_cases({
      {"Enter takes the default", {"abc", "Pick: b"}, "\r", ask("Pick: b") + took('b'), 2},
      {"capital taken as small", {"abc", "Pick: b"}, "A", ask("Pick: b") + took('a'), 1},
      {"mixed set matches exactly",
       {"aB", "Pick"},
       "bB",
       ask("Pick:") + again("Pick:") + took('B'),
       2},
      {"mixed set refuses the capital of a small key",
       {"aB", "Pick"},
       "Aa",
       ask("Pick:") + again("Pick:") + took('a'),
       1},
      {"no default: Enter refused",
       {"abc", "Pick"},
       "\rc",
       ask("Pick:") + again("Pick:") + took('c'),
       3},
      {"repeated key gives its first position", {"xyx", "Pick"}, "x", ask("Pick:") + took('x'), 1},
      {"set without letters", {"123", "Level"}, "3", ask("Level:") + took('3'), 3},
      {"quotes around the prompt are removed",
       {"yn", "\"Go on\""},
       "y",
       ask("Go on? [y/n]:") + took('y'),
       1},
      {"quote at the end only", {"ab", "Pick\""}, "b", ask("Pick:") + took('b'), 2},
  });
}

// A set of capital letters only is matched without regard to case.
TEST(Choose, CapitalSetsIgnoreCase) {
  run_cases({
      {"y", {"YN", "Continue"}, "y", ask("Continue:") + took('y'), 1},
      {"Y", {"YN", "Continue"}, "Y", ask("Continue:") + took('y'), 1},
      {"n", {"YN", "Continue"}, "n", ask("Continue:") + took('n'), 2},
      {"N", {"YN", "Continue"}, "N", ask("Continue:") + took('n'), 2},
      {"capital default", {"YN", "Continue: N"}, "\r", ask("Continue: N") + took('n'), 2},
      {"capitals and digits", {"A1B", "Pick"}, "b1", ask("Pick:") + took('b'), 3},
      {"other keys still refused",
       {"YN", "Continue"},
       "xN",
       ask("Continue:") + again("Continue:") + took('n'),
       2},
  });
}

TEST(Choose, AnyKey) {
  run_cases({
      {"anykey, a key", {"anykey", "Press a key"}, "q", ask("Press a key:") + took('q'), 0},
      {"anykey, Enter", {"anykey", "Press a key"}, "\r", ask("Press a key:") + took('\r'), 0},
      {"anykey, Ctrl-C", {"anykey", "Press a key"}, "\x03", ask("Press a key:"), 0},
      {"akey, a key", {"akey", "Press a key"}, "q", ask("Press a key:") + took('q'), 0},
      {"akey, Ctrl-C", {"akey", "Press a key"}, "\x03", ask("Press a key:"), 1},
      {"akey, ESC ESC", {"akey", "Press a key"}, "\x1b\x1b", ask("Press a key:"), 1},
  });
}

TEST(Choose, UsageEndsWithZero) {
  run_cases({
      {"no argument", {}, "", kUsage, 0},
      {"one argument", {"yn"}, "", kUsage, 0},
      {"three arguments", {"yn", "Go", "on"}, "", kUsage, 0},
      {"lone double quote", {"yn", "\""}, "y", kUsage, 0},
      {"two double quotes", {"ab", "\"\""}, "a", kUsage, 0},
      {"lone double quote with akey", {"akey", "\""}, "y", kUsage, 0},
  });
}

TEST(Choose, ErrorMessages) {
  const std::string p69(69, 'p');
  const std::string p76(76, 'p');
  const std::string too_long = bell_line("*** choose: prompt too long!");
  run_cases({
      {"80 characters", {"ab", std::string(80, 'p')}, "", too_long, 0},
      {"80 characters with akey", {"akey", std::string(80, 'p')}, "", too_long, 1},
      {"79 characters fit", {"ab", p76 + ": b"}, "\r", ask(p76 + ": b") + took('b'), 2},
      {"yn: 70 characters without colon", {"yn", p69 + "p"}, "", too_long, 0},
      {"yn: 69 characters without colon fit", {"yn", p69}, "", ask(p69 + "? [y/n]:") + kNoKeys, 0},
      {"yn: 72 characters with colon", {"yn", std::string(70, 'p') + ":y"}, "", too_long, 0},
      {"yn: 71 characters with colon fit",
       {"yn", std::string(69, 'p') + ":y"},
       "\r",
       ask(p69 + "? [y/n]: y") + took('y'),
       1},
      {"77 characters without colon", {"ab", p76 + "p"}, "", too_long, 0},
      {"76 characters without colon fit", {"ab", p76}, "", ask(p76 + ":") + kNoKeys, 0},
      {"colon in column 78", {"ab", std::string(77, 'p') + ":b"}, "", too_long, 0},
      {"yn default neither y nor n",
       {"yn", "Go:x"},
       "",
       bell_line("*** choose: invalid y/n default!"),
       0},
      {"yn default capital", {"yn", "Go:Y"}, "", bell_line("*** choose: invalid y/n default!"), 0},
      {"yn colon last", {"yn", "Go:"}, "", bell_line("*** choose: invalid y/n default!"), 0},
      {"no blank after the colon",
       {"ab", "Pick:b"},
       "",
       bell_line("*** choose: colon must be followed by space!"),
       0},
      {"no blank after the colon, akey",
       {"akey", "Pick:b"},
       "",
       bell_line("*** choose: colon must be followed by space!"),
       1},
      {"two characters after the colon",
       {"ab", "Pick: ab"},
       "",
       bell_line("*** choose: default must be a single character!"),
       0},
      {"end of input", {"ab", "Pick"}, "", ask("Pick:") + kNoKeys, 0},
      {"end of input after a refused key",
       {"ab", "Pick"},
       "x",
       ask("Pick:") + again("Pick:") + kNoKeys,
       0},
      {"end of input with akey", {"akey", "Pick"}, "", ask("Pick:") + kNoKeys, 1},
  });
}

// Escape sequences while a key is asked for: arrows move over the default
// key or do nothing; anything else after ESC is one bad key.
TEST(Choose, EscapeSequencesInTheKeyQuestion) {
  // "Pick: b": key column 7, the default b in it.
  const std::string pick_b = drawn("Pick: b", 7);
  const std::string pick = drawn("Pick:", 7);
  run_cases({
      {"Right shows the default and moves past it, a second Right does nothing, "
       "Left comes back, Up and Down do nothing; Enter takes the default",
       {"abc", "Pick: b"},
       "\x1b[C\x1b[C\x1bOD\x1bOA\x1b[B\r",
       pick_b + "b" + "\b" + took("b"),
       2},
      {"ESC [ ESC is one bad key; the next key is read on its own",
       {"ab", "Pick"},
       "\x1b[\x1b"
       "b",
       pick + kBell + took("b"),
       2},
      {"ESC O then a letter that is no arrow is a bad key",
       {"ab", "Pick"},
       "\x1bOZa",
       pick + kBell + took("a"),
       1},
      {"ESC ESC after a bad ESC [ ESC ends the question, akey code",
       {"akey", "Pick"},
       "\x1b[\x1b\x1b\x1b",
       pick + kBell,
       1},
      {"end of input inside an escape sequence", {"ab", "Pick"}, "\x1b[", pick + kNoKeys, 0},
  });
}

// Every key a terminal sends as an escape sequence is one key that
// chooses nothing: F5, F10, F12, Shift-Up and the like ring once, the
// cursor keys move over the default key or do nothing. The next key
// chooses.
TEST(Choose, EscapeSequencesChooseNothing) {
  for (const testsupport::EscapeKeyCase& c : testsupport::escape_key_cases()) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.input = c.bytes + "3";
    const RunResult r = run_program(CHOOSE_BIN, {"12345", "Pick a number"}, options);
    EXPECT_EQ(r.out, ask("Pick a number:") + (c.bad_in_key_question ? "\a" : "") + took('3'));
    EXPECT_EQ(r.exit_code, 3);
  }
  // A lone ESC takes the next key with it: the 5 after it chooses nothing.
  RunOptions options;
  options.input =
      "\x1b"
      "53";
  const RunResult r = run_program(CHOOSE_BIN, {"12345", "Pick a number"}, options);
  EXPECT_EQ(r.out, ask("Pick a number:") + kBell + took('3'));
  EXPECT_EQ(r.exit_code, 3);
}

// Bad keys ring twice, then stay silent until a good key; a good key that
// does nothing (Right with no default) and a refused key both start the
// count again.
TEST(Choose, BellLimitOnBadKeys) {
  const std::string pick = drawn("Pick:", 7);
  run_cases({
      {"third bad key in a row is silent, count starts again after Right",
       {"abc", "Pick"},
       "\x1bx\x1bx\x1bx\x1b[C\x1bx"
       "c",
       pick + kBell + kBell + kBell + took("c"),
       3},
      {"a refused key asks again with a fresh count",
       {"ab", "Pick"},
       "\x1bq\x1bq\x1bqz\x1bq\x1bq\x1bq"
       "b",
       pick + kBell + kBell + kRefused + pick + kBell + kBell + took("b"),
       2},
  });
}

// Keys that class 1 takes as they are, and sets that are not letters.
TEST(Choose, KeysTakenAsTheyAre) {
  run_cases({
      {"anykey: a byte above 127", {"anykey", "Go"}, "\xe9", drawn("Go:", 5) + took("\xe9"), 0},
      {"anykey: BS is a key", {"anykey", "Go"}, "\b", drawn("Go:", 5) + took("\b"), 0},
      {"anykey: LF with no default is the key",
       {"anykey", "Go"},
       "\n",
       drawn("Go:", 5) + took("\n"),
       0},
      {"a set of one blank: letters refused, the blank chosen",
       {" ", "Go"},
       "a ",
       drawn("Go:", 5) + kRefused + drawn("Go:", 5) + took(" "),
       1},
      {"mixed set with a digit is matched exactly",
       {"a1B", "Go"},
       "b1",
       drawn("Go:", 5) + kRefused + drawn("Go:", 5) + took("1"),
       2},
  });
}

// In a UTF-8 locale a key typed as a sequence of several bytes is one
// bad key: one bell, one redraw. Any key takes it, echoed as typed. In the
// C locale each of its bytes is a key, as before.
TEST(ChooseUtf8, KeyOfSeveralBytesIsOneKey) {
  const std::string go = ask("Go on? [y/n]: n");
  const struct {
    const char* what;
    const char* locale;
    std::vector<std::string> args;
    std::string keys;
    std::string out;
    int code;
  } cases[] = {
      {"a letter, then y",
       "C.UTF-8",
       {"yn", "Go on:n"},
       "\xc3\xa9y",
       go + again("Go on? [y/n]: n") + took('y'),
       1},
      {"a letter in the C locale: two keys",
       "C",
       {"yn", "Go on:n"},
       "\xc3\xa9y",
       go + again("Go on? [y/n]: n") + again("Go on? [y/n]: n") + took('y'),
       1},
      {"an emoji, then Enter",
       "C.UTF-8",
       {"yn", "Go on:n"},
       "\xf0\x9f\x98\x80\r",
       go + again("Go on? [y/n]: n") + took('n'),
       2},
      {"anykey takes a euro sign whole",
       "C.UTF-8",
       {"anykey", "Go"},
       "\xe2\x82\xac",
       drawn("Go:", 5) + took("\xe2\x82\xac"),
       0},
      // The field counts the prompt's bytes: the 79 bytes written and the BS
      // after them both count the two bytes of the letter, so the cursor
      // still lands right after the prompt on the screen.
      {"a UTF-8 prompt passes as it is",
       "C.UTF-8",
       {"ab", "W\xc3\xa4hle"},
       "b",
       drawn("W\xc3\xa4hle:", 9) + took('b'),
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.input = c.keys;
    options.locale = c.locale;
    const RunResult r = run_program(CHOOSE_BIN, c.args, options);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, c.code);
  }
}

// How the prompt field is built from the second argument.
TEST(Choose, PromptBuilding) {
  const std::string p76(76, 'p');
  run_cases({
      {"81 characters with quotes: cut after 80, leading quote removed, colon in column 77",
       {"ab", "\"" + p76 + ": b\""},
       "\r",
       drawn(p76 + ": b", 79) + took("b"),
       2},
      {"quoted 76 characters fit with the colon added",
       {"ab", "\"" + p76 + "\""},
       "a",
       drawn(p76 + ":", 79) + took("a"),
       1},
      {"quoted 77 characters are too long",
       {"ab", "\"" + p76 + "p\""},
       "",
       "\a*** choose: prompt too long!\n",
       0},
      {"trailing CR of prompt and choices left out",
       {"ab\r", "Pick: b\r"},
       "\r",
       drawn("Pick: b", 7) + took("b"),
       2},
      {"prompt of blanks only is one blank", {"ab", "   "}, "a", drawn(" :", 4) + took("a"), 1},
      {"colon given last: no default, Enter refused",
       {"ab", "Pick:"},
       "\rb",
       drawn("Pick:", 7) + kRefused + drawn("Pick:", 7) + took("b"),
       2},
      {"yn: colon and default alone", {"yn", ":n"}, "\r", drawn("? [y/n]: n", 10) + took("n"), 2},
      // "a:b:y": "? [y/n]:" lands on columns 4 to 11 behind the first colon
      // and b, the default y in column 13. The key column is 4, holding "?".
      {"yn: an earlier colon stays first",
       {"yn", "a:b:y"},
       "\ry",
       kBadPrompt + drawn("a:b? [y/n]: y", 4) + kRefused + drawn("a:b? [y/n]: y", 4) + took("y"),
       1},
  });
}

}  // namespace
