// SPDX-License-Identifier: MIT
// End-to-end tests of sayit: the bytes written for one argument, and the
// message for a wrong argument count; the exit code is always 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using testsupport::run_program;
using testsupport::RunResult;

TEST(Sayit, WritesItsArgumentWithoutLineEnd) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::string ninety = letters + letters + letters.substr(0, 18);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"inner blanks kept, trailing ones dropped",
       {"Title of  the page:   "},
       "Title of  the page:"},
      {"trailing CR dropped", {"next\r"}, "next"},
      {"a leading and an inner CR are kept", {"\ra\rb "}, "\ra\rb"},
      {"an inner line feed goes out as it is", {"a\nb\n"}, "a\nb"},
      {"byte 127 at the end is left out", {"ab\x7f"}, "ab"},
      // UTF-8 (é), so that the arguments pass a Windows command line too.
      {"trailing tab and high bytes dropped", {"ab\t\xc3\xa9"}, "ab"},
      {"leading blanks and inner high bytes kept", {"  \xc3\xa9t\xc3\xa9"}, "  \xc3\xa9t"},
      {"cut after 80 characters", {ninety}, ninety.substr(0, 80)},
      {"blank after column 80 is cut away too",
       {std::string(79, 'x') + " y"},
       std::string(79, 'x')},
      {"blanks only", {"    "}, " "},
      {"empty argument", {""}, " "},
      {"control bytes only", {"\r\n"}, " "},
      {"no argument", {}, "*** sayit: invalid string"},
      {"two arguments", {"a", "b"}, "*** sayit: invalid string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_program(SAYIT_BIN, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, 0);
  }
}

}  // namespace
