// End-to-end tests of choose: keys are piped to the built program and its
// screen bytes and exit code are compared byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/key_screen.h"
#include "tests/support/run.h"

namespace {

using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;

const std::string kUsage = "Usage: choose choices \"Prompt\"\n";

std::string ask(const std::string& field) { return testsupport::key_prompt(field); }

// A refused key: bell, back to column 1, the prompt drawn again.
std::string again(const std::string& field) { return "\a\r" + ask(field); }

// The accepted key echoed on the default column, and the line ended.
std::string took(char key) { return std::string(1, key) + "\r\n"; }

// A message through the library: bell for a leading "*", one line.
std::string message(const std::string& text) { return "\a" + text + "\n"; }

const std::string kNoKeys = message("*** error reading keyboard");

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
       message("*** INKEY: Program error: invalid prompt") + ask("Go:? [y/n]: y") +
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
  const std::string too_long = message("*** choose: prompt too long!");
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
       message("*** choose: invalid y/n default!"),
       0},
      {"yn default capital", {"yn", "Go:Y"}, "", message("*** choose: invalid y/n default!"), 0},
      {"yn colon last", {"yn", "Go:"}, "", message("*** choose: invalid y/n default!"), 0},
      {"no blank after the colon",
       {"ab", "Pick:b"},
       "",
       message("*** choose: colon must be followed by space!"),
       0},
      {"no blank after the colon, akey",
       {"akey", "Pick:b"},
       "",
       message("*** choose: colon must be followed by space!"),
       1},
      {"two characters after the colon",
       {"ab", "Pick: ab"},
       "",
       message("*** choose: default must be a single character!"),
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

}  // namespace
