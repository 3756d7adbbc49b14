// SPDX-License-Identifier: MIT
#include "engine/pass_watch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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
  TextBuffers text{kSize, 3, a.data(), 0, b.data(), 0};
  Memory mem{8, 2, m.data()};
  Cmpair cmpair{};

  State() {
    std::memcpy(a.data(), "ana", 3);
    for (auto* buffer : {&a, &b}) std::memcpy(buffer->data() + kSize - 7, "banna", 5);
    std::memcpy(m.data(), "xy", 2);
    cmpair.levnum = 1;
    cmpair.levtop[0] = kSize;
    cmpair.levtop[1] = kSize - 7;
    cmpair.levsuf[1] = kSize - 4;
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
  EXPECT_FALSE(watch.unchanged(s.cmpair, s.text, s.mem));
}

}  // namespace
}  // namespace engine
