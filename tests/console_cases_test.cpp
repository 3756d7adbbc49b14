// End-to-end cases of the console programs with piped keys: for each run
// of choose, sayit or agecheck the exact standard output bytes and the
// exit code. The screens are written out column by column below: a key
// question draws columns 1 to 79 of its prompt and backs up to the key
// column with BS characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;

// The prompt as drawn: the text blank-filled to 79 columns, then BS back
// to column key_col.
std::string drawn(const std::string& text, int key_col) {
  std::string screen = text;
  screen.resize(79, ' ');
  return screen + std::string(80 - key_col, '\b');
}

const std::string kBell = "\a";
const std::string kRefused = "\a\r";  // bell, back to column 1
const std::string kNoKeys = "\a*** error reading keyboard\n";
const std::string kBadPrompt = "\a*** INKEY: Program error: invalid prompt\n";

std::string took(const std::string& key) { return key + "\r\n"; }

struct Case {
  const char* what;
  const char* program;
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
    const RunResult r = run_program(c.program, c.args, options);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_EQ(r.term_signal, 0);
  }
}

// Escape sequences while a key is asked for: arrows move over the default
// key or do nothing; anything else after ESC is one bad key.
TEST(ConsoleCases, EscapeSequencesInTheKeyQuestion) {
  // "Pick: b": key column 7, the default b in it.
  const std::string pick_b = drawn("Pick: b", 7);
  const std::string pick = drawn("Pick:", 7);
  run_cases({
      {"Right shows the default and moves past it, a second Right does nothing, "
       "Left comes back, Up and Down do nothing; Enter takes the default",
       CHOOSE_BIN,
       {"abc", "Pick: b"},
       "\x1b[C\x1b[C\x1bOD\x1bOA\x1b[B\r",
       pick_b + "b" + "\b" + took("b"),
       2},
      {"ESC [ ESC is one bad key; the next key is read on its own",
       CHOOSE_BIN,
       {"ab", "Pick"},
       "\x1b[\x1b"
       "b",
       pick + kBell + took("b"),
       2},
      {"ESC O then a letter that is no arrow is a bad key",
       CHOOSE_BIN,
       {"ab", "Pick"},
       "\x1bOZa",
       pick + kBell + took("a"),
       1},
      {"ESC ESC after a bad ESC [ ESC ends the question, akey code",
       CHOOSE_BIN,
       {"akey", "Pick"},
       "\x1b[\x1b\x1b\x1b",
       pick + kBell,
       1},
      {"end of input inside an escape sequence",
       CHOOSE_BIN,
       {"ab", "Pick"},
       "\x1b[",
       pick + kNoKeys,
       0},
  });
}

// Bad keys ring twice, then stay silent until a good key; a good key that
// does nothing (Right with no default) and a refused key both start the
// count again.
TEST(ConsoleCases, BellLimitOnBadKeys) {
  const std::string pick = drawn("Pick:", 7);
  run_cases({
      {"third bad key in a row is silent, count starts again after Right",
       CHOOSE_BIN,
       {"abc", "Pick"},
       "\x1bx\x1bx\x1bx\x1b[C\x1bx"
       "c",
       pick + kBell + kBell + kBell + took("c"),
       3},
      {"a refused key asks again with a fresh count",
       CHOOSE_BIN,
       {"ab", "Pick"},
       "\x1bq\x1bq\x1bqz\x1bq\x1bq\x1bq"
       "b",
       pick + kBell + kBell + kRefused + pick + kBell + kBell + took("b"),
       2},
  });
}

// Keys that class 1 takes as they are, and sets that are not letters.
TEST(ConsoleCases, KeysTakenAsTheyAre) {
  run_cases({
      {"anykey: a byte above 127",
       CHOOSE_BIN,
       {"anykey", "Go"},
       "\xe9",
       drawn("Go:", 5) + took("\xe9"),
       0},
      {"anykey: BS is a key", CHOOSE_BIN, {"anykey", "Go"}, "\b", drawn("Go:", 5) + took("\b"), 0},
      {"anykey: LF with no default is the key",
       CHOOSE_BIN,
       {"anykey", "Go"},
       "\n",
       drawn("Go:", 5) + took("\n"),
       0},
      {"a set of one blank: letters refused, the blank chosen",
       CHOOSE_BIN,
       {" ", "Go"},
       "a ",
       drawn("Go:", 5) + kRefused + drawn("Go:", 5) + took(" "),
       1},
      {"mixed set with a digit is matched exactly",
       CHOOSE_BIN,
       {"a1B", "Go"},
       "b1",
       drawn("Go:", 5) + kRefused + drawn("Go:", 5) + took("1"),
       2},
  });
}

// How the prompt field is built from the second argument.
TEST(ConsoleCases, PromptBuilding) {
  const std::string p76(76, 'p');
  run_cases({
      {"81 characters with quotes: cut after 80, leading quote removed, colon in column 77",
       CHOOSE_BIN,
       {"ab", "\"" + p76 + ": b\""},
       "\r",
       drawn(p76 + ": b", 79) + took("b"),
       2},
      {"quoted 76 characters fit with the colon added",
       CHOOSE_BIN,
       {"ab", "\"" + p76 + "\""},
       "a",
       drawn(p76 + ":", 79) + took("a"),
       1},
      {"quoted 77 characters are too long",
       CHOOSE_BIN,
       {"ab", "\"" + p76 + "p\""},
       "",
       "\a*** choose: prompt too long!\n",
       0},
      {"trailing CR of prompt and choices left out",
       CHOOSE_BIN,
       {"ab\r", "Pick: b\r"},
       "\r",
       drawn("Pick: b", 7) + took("b"),
       2},
      {"prompt of blanks only is one blank",
       CHOOSE_BIN,
       {"ab", "   "},
       "a",
       drawn(" :", 4) + took("a"),
       1},
      {"colon given last: no default, Enter refused",
       CHOOSE_BIN,
       {"ab", "Pick:"},
       "\rb",
       drawn("Pick:", 7) + kRefused + drawn("Pick:", 7) + took("b"),
       2},
      {"yn: colon and default alone",
       CHOOSE_BIN,
       {"yn", ":n"},
       "\r",
       drawn("? [y/n]: n", 10) + took("n"),
       2},
      // "a:b:y": "? [y/n]:" lands on columns 4 to 11 behind the first colon
      // and b, the default y in column 13. The key column is 4, holding "?".
      {"yn: an earlier colon stays first",
       CHOOSE_BIN,
       {"yn", "a:b:y"},
       "\ry",
       kBadPrompt + drawn("a:b? [y/n]: y", 4) + kRefused + drawn("a:b? [y/n]: y", 4) + took("y"),
       1},
  });
}

TEST(ConsoleCases, SayitAndAgecheckArguments) {
  run_cases({
      {"sayit: a leading and an inner CR are kept", SAYIT_BIN, {"\ra\rb "}, "", "\ra\rb", 0},
      {"sayit: byte 127 at the end is left out", SAYIT_BIN, {"ab\x7f"}, "", "ab", 0},
      {"agecheck: a name of 256 blanks and one more character does not fit",
       AGECHECK_BIN,
       {std::string(256, ' ') + "x", "y"},
       "",
       " *** agecheck: file specification longer than 256 characters\n",
       2},
      {"agecheck: a missing file1 is named without its trailing blanks and CR",
       AGECHECK_BIN,
       {"no such file \r", "y"},
       "",
       " *** agecheck: no such file does not exist\n",
       2},
  });
}

}  // namespace
