// SPDX-License-Identifier: MIT
// The argument collector: the count against the maximum, and what it
// leaves alone when it fills nothing.

#include "programs/argssun/argssun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Collects the arguments (after a program name) with the given maximum
// into fields that start out marked, so that untouched ones show.
struct Collected {
  int32_t count = 99;
  std::vector<argssun::ArgField> fields;
};

Collected collect(int32_t maxcnt, std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  Collected c;
  argssun::ArgField marked;
  marked.text.fill('#');
  marked.len = -7;
  c.fields.assign(maxcnt, marked);
  argssun::args(maxcnt, static_cast<int>(args.size()), args.data(), c.count, c.fields.data());
  return c;
}

TEST(Argssun, CountAgainstMaximum) {
  const struct {
    std::vector<const char*> args;
    int32_t count;
  } cases[] = {
      {{}, 0},
      {{"a"}, 1},
      {{"a", "b"}, 2},
      {{"a", "b", "c"}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size());
    const Collected got = collect(2, c.args);
    EXPECT_EQ(got.count, c.count);
    // Fields after the count, and all of them for 0 or -1, are not touched.
    for (int32_t i = std::max(got.count, 0); i < 2; ++i) {
      EXPECT_EQ(got.fields[i].len, -7);
      EXPECT_EQ(got.fields[i].text[0], '#');
    }
  }
}

TEST(Argssun, FieldsAreBlankFilledWithTheirLength) {
  const Collected got = collect(2, {"ab c \r", "\x7f"});
  ASSERT_EQ(got.count, 2);
  EXPECT_EQ(got.fields[0].len, 4);
  EXPECT_EQ(std::string(got.fields[0].text.data(), 80), "ab c \r" + std::string(74, ' '));
  // No visible character: length 1 and a blank in column 1.
  EXPECT_EQ(got.fields[1].len, 1);
  EXPECT_EQ(std::string(got.fields[1].text.data(), 80), std::string(80, ' '));
}

}  // namespace
