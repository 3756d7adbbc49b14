// SPDX-License-Identifier: MIT
#include "console/escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

struct SequenceCase {
  std::string bytes;  // after the ESC
  EscapeKey key;
};

// Feeds the bytes; every one but the last must ask for more.
void expect_key(const SequenceCase& c) {
  SCOPED_TRACE(::testing::PrintToString(c.bytes));
  EscapeSequence sequence;
  for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i) {
    ASSERT_FALSE(sequence.feed(static_cast<unsigned char>(c.bytes[i]))) << "ended at byte " << i;
  }
  ASSERT_TRUE(sequence.feed(static_cast<unsigned char>(c.bytes.back()))) << "not ended";
  EXPECT_EQ(sequence.key(), c.key);
}

TEST(EscapeSequence, NamedKeys) {
  const SequenceCase cases[] = {
      {"[A", EscapeKey::kUp},       {"OA", EscapeKey::kUp},    {"A", EscapeKey::kUp},
      {"[B", EscapeKey::kDown},     {"OB", EscapeKey::kDown},  {"B", EscapeKey::kDown},
      {"[C", EscapeKey::kRight},    {"OC", EscapeKey::kRight}, {"C", EscapeKey::kRight},
      {"[D", EscapeKey::kLeft},     {"OD", EscapeKey::kLeft},  {"D", EscapeKey::kLeft},
      {"[H", EscapeKey::kHome},     {"OH", EscapeKey::kHome},  {"[1~", EscapeKey::kHome},
      {"[7~", EscapeKey::kHome},    {"[F", EscapeKey::kEnd},   {"OF", EscapeKey::kEnd},
      {"[4~", EscapeKey::kEnd},     {"[8~", EscapeKey::kEnd},  {"[3~", EscapeKey::kDeleteHere},
      {"\x1b", EscapeKey::kEscEsc},
  };
  for (const SequenceCase& c : cases) expect_key(c);
}

// Every other sequence is one key, read to its final byte however long.
TEST(EscapeSequence, OtherSequencesAreOneKey) {
  std::vector<SequenceCase> cases = {
      {"[2~", EscapeKey::kOther},     // Insert
      {"[5~", EscapeKey::kOther},     // Page Up
      {"[6~", EscapeKey::kOther},     // Page Down
      {"[Z", EscapeKey::kOther},      // Shift-Tab
      {"[E", EscapeKey::kOther},      // keypad 5
      {"[13~", EscapeKey::kOther},    // two digits
      {"[3;5~", EscapeKey::kOther},   // Ctrl-Delete
      {"[1;5H", EscapeKey::kOther},   // Ctrl-Home
      {"[?1;2c", EscapeKey::kOther},  // a terminal's answer
      {"[ q", EscapeKey::kOther},     // an intermediate byte
      {"[" + std::string(100, '9') + "~", EscapeKey::kOther},
      {"OP", EscapeKey::kOther},  // F1 to F4
      {"OQ", EscapeKey::kOther},
      {"OR", EscapeKey::kOther},
      {"OS", EscapeKey::kOther},
      {"Ox", EscapeKey::kOther},  // keypad
      {"x", EscapeKey::kOther},   // ESC and a byte that starts no sequence
      {"O\x1b", EscapeKey::kOther},
      // A byte that cannot continue a CSI sequence ends it and goes with it.
      {"[\x1b", EscapeKey::kOther},
      {"[1\r", EscapeKey::kOther},
      {"[1\x7f", EscapeKey::kOther},
      {"[\xc3", EscapeKey::kOther},
  };
  // F5 to F12 and the arrows with each modifier, Shift to Ctrl-Alt-Shift.
  for (const char* f : {"15", "17", "18", "19", "20", "21", "23", "24"}) {
    cases.push_back({std::string("[") + f + "~", EscapeKey::kOther});
  }
  for (char arrow : std::string("ABCDHF")) {
    for (char modifier = '2'; modifier <= '8'; ++modifier) {
      cases.push_back({std::string("[1;") + modifier + arrow, EscapeKey::kOther});
    }
  }
  for (const SequenceCase& c : cases) expect_key(c);
}

TEST(EscapeSequence, EndlessParametersStayOneKeyUntilTheFinalByte) {
  EscapeSequence sequence;
  ASSERT_FALSE(sequence.feed('['));
  for (int i = 0; i < 100000; ++i) ASSERT_FALSE(sequence.feed(';'));
  ASSERT_TRUE(sequence.feed('~'));
  EXPECT_EQ(sequence.key(), EscapeKey::kOther);
}

}  // namespace
}  // namespace console
