// SPDX-License-Identifier: MIT
#include "engine/pass_watch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/dopair.h"

namespace engine {
namespace {

// A run state at a rewind: one selection level open over "ban|ana|na"
// (its saved prefix and suffix at the top of both buffers), "xy" in the
// memory, a change since the last stop test.
struct State {
  static constexpr int32_t kSize = 32;
  std::vector<uint8_t> a = std::vector<uint8_t>(kSize, '.');
  std::vector<uint8_t> b = std::vector<uint8_t>(kSize, '.');
  std::vector<uint8_t> m = std::vector<uint8_t>(8, '.');
  // The pointers lead into the vectors above, which must therefore be declared first; a copied
  // State would still point at the original's bytes.
  TextBuffers text{kSize, 3, a.data(), 0, b.data(), 0};
  Memory mem{8, 2, m.data()};
  Cmpair cmpair{};

  State() {
    std::memcpy(a.data(), "ana", 3);
    // Each buffer holds "ban" at 25 to 27 and "na" at 28 and 29. The watch keeps all 7 bytes from
    // 25 on, so the two dots after them count too.
    for (auto* buffer : {&a, &b}) std::memcpy(buffer->data() + kSize - 7, "banna", 5);
    std::memcpy(m.data(), "xy", 2);
    cmpair.levnum = 1;
    cmpair.levtop[0] = kSize;
    cmpair.levtop[1] = kSize - 7;
    cmpair.levsuf[1] = kSize - 4;
    // The watch keeps only the answer to 5 > 3, not the totals themselves.
    cmpair.totchg = 5;
    cmpair.xmark = 3;
  }
};

TEST(PassWatchTest, TellsEveryChangeThatDecidesThePass) {
  struct Case {
    const char* what;
    std::function<void(State&)> change;
    bool unchanged;
  };
  const std::vector<Case> cases = {
      {"nothing", [](State&) {}, true},
      {"the same text in the other buffer",
       [](State& s) {
         std::memcpy(s.b.data(), "ana", 3);
         s.text.lenst2 = 3;
         s.text.flip();
       },
       true},
      {"more changes and finds, still a change since the stop test",
       [](State& s) {
         s.cmpair.totchg += 4;
         s.cmpair.totfnd += 9;
       },
       true},
      {"bytes past the text and below the saved text", [](State& s) { s.a[10] = '!'; }, true},
      {"a byte of the text", [](State& s) { s.a[1] = 'N'; }, false},
      {"the length of the text", [](State& s) { s.text.lenstr = 2; }, false},
      {"a byte of the saved text", [](State& s) { s.a[State::kSize - 1] = '!'; }, false},
      {"another level open",
       [](State& s) {
         s.cmpair.levnum = 2;
         s.cmpair.levtop[2] = State::kSize - 7;
         s.cmpair.levsuf[2] = State::kSize - 7;
       },
       false},
      {"the level's suffix elsewhere", [](State& s) { s.cmpair.levsuf[1] -= 1; }, false},
      {"a byte of the memory", [](State& s) { s.m[0] = 'X'; }, false},
      {"the memory emptied", [](State& s) { s.mem.memmax = 0; }, false},
      {"the memory given up", [](State& s) { s.mem.memmax = -1; }, false},
      {"no change since the stop test", [](State& s) { s.cmpair.xmark = s.cmpair.totchg; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State s;
    PassWatch watch;
    watch.start(s.cmpair, s.text, s.mem);
    c.change(s);
    EXPECT_EQ(watch.unchanged(s.cmpair, s.text, s.mem), c.unchanged);
  }
}

TEST(PassWatchTest, AWatchNotStartedSeesAChange) {
  State s;
  const PassWatch watch;
  // With no store taken yet, unchanged answers false before it compares anything.
  EXPECT_FALSE(watch.unchanged(s.cmpair, s.text, s.mem));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A run whose passes begin with the texts of states, one after the other,
// with no level open and nothing in the memory, watched by a watch with
// the given hash. Returns the number of the rewind at which the watch
// tells a repeat (0: none).
int rewind_told(const std::vector<std::string>& states,
                PassWatch::Hash hash = &PassWatch::fingerprint) {
  std::vector<uint8_t> a(64, '.');
  std::vector<uint8_t> b(64, '.');
  TextBuffers text{64, 0, a.data(), 0, b.data(), 0};
  Memory mem{8, -1, a.data()};
  Cmpair cmpair{};
  cmpair.levtop[0] = 64;
  cmpair.xmark = -1;
  cmpair.totchg = 1;
  auto set = [&](const std::string& s) {
    std::memcpy(a.data(), s.data(), s.size());
    text.lenstr = static_cast<int32_t>(s.size());
  };
  PassWatch watch(hash);
  watch.forget_passes();
  set(states[0]);
  watch.start(cmpair, text, mem);
  for (size_t i = 1; i < states.size(); ++i) {
    set(states[i]);
    if (watch.unchanged(cmpair, text, mem) || watch.seen_before(cmpair, text, mem)) {
      return static_cast<int>(i);
    }
    watch.start(cmpair, text, mem);
  }
  return 0;
}

// A hash under which every state collides with every other.
PassWatch::Fingerprint all_alike(const PassWatch::State&) { return {7, 7}; }

// The next pass begins as an earlier one began: told at the first rewind
// where it does, whatever the length of the round and of the passes
// before it; passes that never come back go on.
TEST(PassWatchTest, TellsARoundOfAnyLength) {
  struct Case {
    const char* what;
    std::vector<std::string> states;
    int told;
  };
  const std::vector<Case> cases = {
      {"one pass", {"ab", "ab"}, 1},
      {"two passes", {"ab", "ba", "ab"}, 2},
      {"three passes", {"abc", "bca", "cab", "abc"}, 3},
      {"three passes after two others", {"x", "y", "abc", "bca", "cab", "abc"}, 5},
      {"a prefix of a state is another state", {"ab", "abab", "a", "aba", ""}, 0},
      {"the same bytes, another length", {"a", "", "aa", "aaa"}, 0},
      {"one byte apart", {"abcdefghijk", "abcdefghijj", "bbcdefghijk"}, 0},
      {"a round of four after many others",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "r", "s", "t", "u", "r"},
       13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rewind_told(c.states), c.told);
    // With every fingerprint the same, only the states themselves tell.
    EXPECT_EQ(rewind_told(c.states, &all_alike), c.told);
  }
}

// The table keeps the first passes; a round that begins after them is
// still told, within a few rounds.
TEST(PassWatchTest, ARoundPastTheTableEnds) {
  std::vector<std::string> states;
  const int lead = PassWatch::kRememberedPasses + 10;
  for (int i = 0; i < lead; ++i) states.push_back(std::to_string(i) + "n");
  for (int round = 0; round < 4 * PassWatch::kRememberedPasses; ++round) {
    for (const char* s : {"r1", "r2", "r3"}) states.emplace_back(s);
  }
  const int told = rewind_told(states);
  EXPECT_GT(told, lead + 3);
  EXPECT_LT(told, 2 * (lead + 3) + 3);
  // And one within the table is told the first time it comes back.
  states.erase(states.begin() + 5, states.begin() + lead);
  EXPECT_EQ(rewind_told(states), 8);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Under a hash that makes every fingerprint alike, states that differ
// only where the hash is not asked to look (a level, the memory, the
// question of the next stop test) go on; the same state comes back and
// ends the run. Also past the arena: states too large to keep together
// are caught by the landmark, compared the same way.
TEST(PassWatchTest, OnlyTheStateItselfEndsTheRun) {
  struct Case {
    const char* what;
    std::function<void(State&)> change;
  };
  const std::vector<Case> cases = {
      {"a byte of the saved text", [](State& s) { s.a[State::kSize - 1] = '!'; }},
      {"the level's suffix elsewhere", [](State& s) { s.cmpair.levsuf[1] -= 1; }},
      {"a byte of the memory", [](State& s) { s.m[1] = 'Y'; }},
      {"the memory given up", [](State& s) { s.mem.memmax = -1; }},
      {"no change since the stop test", [](State& s) { s.cmpair.xmark = s.cmpair.totchg; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State s;
    PassWatch watch(&all_alike);
    watch.forget_passes();
    watch.start(s.cmpair, s.text, s.mem);
    State changed;
    c.change(changed);
    // The first pass leads to the changed state, the second to one more
    // state, the third back to the changed one.
    ASSERT_FALSE(watch.unchanged(changed.cmpair, changed.text, changed.mem));
    EXPECT_FALSE(watch.seen_before(changed.cmpair, changed.text, changed.mem));
    watch.start(changed.cmpair, changed.text, changed.mem);
    State other;
    other.a[0] = 'o';
    EXPECT_FALSE(watch.seen_before(other.cmpair, other.text, other.mem));
    watch.start(other.cmpair, other.text, other.mem);
    EXPECT_TRUE(watch.seen_before(changed.cmpair, changed.text, changed.mem));
  }
}

// States too large for the arena to hold many: a round among them that
// begins after the arena has filled is caught by the landmark, and only
// when the state itself comes back, under either hash.
TEST(PassWatchTest, ARoundPastTheArenaEnds) {
  constexpr int32_t kSize = 1 << 20;
  const auto states_that_fit = static_cast<int>(PassWatch::kArenaBytes / kSize);
  std::vector<uint8_t> a(kSize + 16, '.');
  std::vector<uint8_t> b(kSize + 16, '.');
  TextBuffers text{kSize + 16, kSize, a.data(), 0, b.data(), 0};
  Memory mem{8, -1, a.data()};
  Cmpair cmpair{};
  cmpair.levtop[0] = kSize + 16;
  cmpair.xmark = -1;
  cmpair.totchg = 1;
  const int lead = states_that_fit + 5;
  // Pass i begins with a text whose first bytes tell i; the round of three
  // comes after lead passes that all differ.
  auto set = [&](int i) {
    const int tag = i < lead ? i : lead + (i - lead) % 3;
    std::memcpy(a.data(), &tag, sizeof tag);
  };
  for (PassWatch::Hash hash : {&PassWatch::fingerprint, &all_alike}) {
    PassWatch watch(hash);
    watch.forget_passes();
    set(0);
    watch.start(cmpair, text, mem);
    int told = 0;
    for (int i = 1; i < 10 * lead && told == 0; ++i) {
      set(i);
      if (watch.unchanged(cmpair, text, mem) || watch.seen_before(cmpair, text, mem)) told = i;
      watch.start(cmpair, text, mem);
    }
    EXPECT_GT(told, lead + 2);
    EXPECT_LT(told, 3 * (lead + 3));
  }
}

}  // namespace
}  // namespace engine
