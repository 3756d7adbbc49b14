// SPDX-License-Identifier: MIT
#include "programs/retext/args1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_exit.h"
#include "tests/support/captured_stdout.h"

namespace {

constexpr std::string_view kUsage = "Usage: test a b";

struct Collected {
  int32_t count = -1;
  retext::ArgField fields[4];
  int exit_code = -1;  // -1 when args returned
  std::string out;
};

Collected collect(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"prog"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  Collected c;
  testsupport::CapturedStdout capture;
  try {
    retext::args(4, kUsage, static_cast<int>(argv.size()), argv.data(), c.count, c.fields);
  } catch (const suite::ProgramExit& e) {
    c.exit_code = e.code;
  }
  c.out = capture.text();
  return c;
}

TEST(Args1, UsedLengthEndsAtTheLastVisibleCharacter) {
  const std::string long_arg = std::string(131, 'a') + "b \t";
  struct Case {
    std::string arg;
    std::string used;
  } cases[] = {
      {"fix.subs", "fix.subs"},
      {"a b  ", "a b"},                                    // inner blank kept, trailing dropped
      {"name\t\x7f \r", "name"},                           // control bytes and DEL at the end
      {"r\xc3\xa9sum\xc3\xa9\r", "r\xc3\xa9sum\xc3\xa9"},  // bytes of 128 and above kept
      {"\x01x\x01", "\x01x"},                              // but kept before the last visible one
      {" lead", " lead"},                                  // leading blanks stay
      {long_arg, long_arg.substr(0, 132)},                 // 132 characters and what trails them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const Collected got = collect({c.arg, "x"});
    EXPECT_EQ(got.exit_code, -1);
    EXPECT_EQ(got.count, 2);
    EXPECT_EQ(got.fields[0].used(), c.used);
    EXPECT_EQ(got.fields[0].len, static_cast<int32_t>(c.used.size()));
    // The field holds the argument, cut to 132 characters and blank-filled.
    std::string field = c.arg.substr(0, retext::kArgFieldSize);
    field.resize(retext::kArgFieldSize, ' ');
    EXPECT_EQ(std::string(got.fields[0].text.data(), retext::kArgFieldSize), field);
  }
}

TEST(Args1, NoArgumentsReturnsCountZeroQuietly) {
  const Collected got = collect({});
  EXPECT_EQ(got.exit_code, -1);
  EXPECT_EQ(got.count, 0);
  EXPECT_EQ(got.out, "");
}

TEST(Args1, TooManyOrInvisibleArgumentsEndWithTheUsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"a", "b", "c", "d", "e"},
      {"a", "", "c"},
      {"a", " \t\x7f", "c"},
  };
  for (const auto& arguments : cases) {
    const Collected got = collect(arguments);
    EXPECT_EQ(got.exit_code, 1);
    EXPECT_EQ(got.out, "Usage: test a b\n");
  }
}

// Cut to its field, an argument would name another file.
TEST(Args1, ArgumentLongerThanItsFieldIsRefused) {
  for (const std::string& arg : {std::string(132, 'a') + "b", std::string(132, ' ') + "x",
                                 std::string(132, 'a') + "\xc3\xa9"}) {
    const Collected got = collect({"a", arg, "c"});
    EXPECT_EQ(got.exit_code, 1);
    EXPECT_EQ(got.out, "\a*** Argument longer than 132 characters: " + arg + ".\n");
  }
}

}  // namespace
