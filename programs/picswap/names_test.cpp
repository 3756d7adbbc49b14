// SPDX-License-Identifier: MIT
#include "programs/picswap/names.h"

#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "console/lib0.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/scripted_run.h"

namespace picswap {
namespace {

// Checks which file names are let through and what happens to a refused one. The first two tests
// call safe_name directly on tables of good and bad names, covering the allowed bytes, the leading
// minus, the empty name and the Windows device names. The last one goes through check_safe_name
// with a scripted dialogue and compares the exit code and the exact output.
TEST(SafeName, LettersDigitsDotUnderscoreMinusPlusOnly) {
  for (std::string_view ok : {"img12.jpg", "A_b-c+d.jpg", "node1.html", "Z9.html", "..html"}) {
    EXPECT_TRUE(safe_name(ok)) << ok;
  }
  // These are std::string rather than literals alone because one name holds a NUL byte: the
  // explicit length 7 keeps the text after it. The \x7f literal is split since a hex escape would
  // otherwise take the following b as another digit.
  const std::string refused[] = {"a;b.jpg",
                                 "a&b.jpg",
                                 "a|b.jpg",
                                 "a$b.jpg",
                                 "a`b.jpg",
                                 "a'b.jpg",
                                 "a\"b.jpg",
                                 "a<b.jpg",
                                 "a>b.jpg",
                                 "a(b.jpg",
                                 "a)b.jpg",
                                 "a*b.jpg",
                                 "a?b.jpg",
                                 "a[b.jpg",
                                 "a]b.jpg",
                                 "a{b.jpg",
                                 "a}b.jpg",
                                 "a~b.jpg",
                                 "a!b.jpg",
                                 "a%b.jpg",
                                 "a^b.jpg",
                                 "a#b.jpg",
                                 "a/b.jpg",
                                 "a\\b.jpg",
                                 "a b.jpg",
                                 "a\rb.jpg",
                                 "a\tb.jpg",
                                 "a\x7f"
                                 "b.jpg",
                                 "a\xe9.jpg",
                                 std::string("a\0b.jpg", 7),
                                 "a=b.jpg",
                                 "a,b.jpg",
                                 "a@b.jpg",
                                 "a:b.jpg",
                                 "-rf1.jpg",
                                 "-x.html",
                                 ""};
  for (const std::string& bad : refused) EXPECT_FALSE(safe_name(bad)) << bad;
}

// The names Windows keeps for its devices, in any case and with any
// ending; names that only begin like them are files.
TEST(SafeName, NamesWindowsKeepsForDevicesAreRefused) {
  // Only the part before the first dot counts, so nul.tar.gz is judged as nul and con..html as
  // con.
  for (std::string_view bad :
       {"nul.html", "con.html", "COM1.jpg", "lpt1.jpg", "Aux.html", "PRN.jpg", "nul", "nul.tar.gz",
        "cOm9.jpg", "LPT9.x.jpg", "con.", "con..html"}) {
    EXPECT_FALSE(safe_name(bad)) << bad;
  }
  // Each of these misses by a little: com10 is too long, com0 is outside 1 to 9, and a.con.html
  // has the base a.
  for (std::string_view ok : {"com10.jpg", "com0.jpg", "lpt.html", "console.html", "nul1.html",
                              "aux_1.html", "icon.html", "a.con.html", "com1x.jpg"}) {
    EXPECT_TRUE(safe_name(ok)) << ok;
  }
}

TEST(SafeName, AnUnsafeNameEndsTheRunNamingIt) {
  console::ScriptedDialogue<console::KeyEditor> session;
  console::Dialogue& dialogue = session.dialogue();
  dialogue.libini(10);
  testsupport::CapturedStdout capture;
  check_safe_name(dialogue, "img1.jpg");
  // A safe name returns without printing anything.
  EXPECT_EQ(capture.text(), "");
  int code = 0;
  // The failing call leaves by an exception, which the test catches to read the exit code.
  try {
    check_safe_name(dialogue, "a;rm.html");
  } catch (const suite::ProgramExit& e) {
    code = e.code;
  }
  // code starts at 0, so a call that simply returned would fail here.
  EXPECT_EQ(code, 1);
  // The expected text has a bell before the message and a line feed after it, neither of which
  // check_safe_name puts in the message itself.
  EXPECT_EQ(capture.text(), "\a*** picswap: unsafe file name \"a;rm.html\" in picswap.ind!\n");
}

}  // namespace
}  // namespace picswap
