// SPDX-License-Identifier: MIT
#include "programs/picswap/encint.h"

#include <gtest/gtest.h>

#include <string>

namespace picswap {
namespace {

// Runs encint over one digit, zero, an inner sequence ending in 0, a negative number and both ends
// of the int32_t range.
TEST(Encint, DigitsMovedToTheFrontWithBlanksAfter) {
  struct Case {
    int32_t value;
    std::string text;
  };
  const Case cases[] = {
      {7, "7"},
      {0, "0"},
      {120, "120"},
      {-42, "-42"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) {
    EncintField field;
    // Marks all 20 columns, so that a column encint left unwritten shows: 7 must give "7" and 19
    // blanks.
    field.fill('x');
    int32_t length = -1;
    encint(c.value, length, field);
    const std::string expected = c.text + std::string(kEncintWidth - c.text.size(), ' ');
    EXPECT_EQ(length, static_cast<int32_t>(c.text.size())) << c.value;
    EXPECT_EQ(std::string(field.data(), field.size()), expected) << c.value;
  }
}

}  // namespace
}  // namespace picswap
