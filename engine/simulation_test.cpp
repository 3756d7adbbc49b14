// SPDX-License-Identifier: MIT
#include "engine/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/vector_width.h"

namespace engine {
namespace {

// The simulation's steps by the vector width that chooses them: four
// words (AVX2, where the processor has it), two words, one word.
constexpr int kStepWidths[] = {32, 16, 0};

// One state as the test walks it: a byte of set (the end of the text
// standing in for it with eot), or a repetition of set.
struct State {
  bool repeat;
  ByteClass set;
  bool eot;
};

// Where one attempt from start ends, or -1: the walk the simulation must
// agree with, one element after the other.
int32_t walk(const std::vector<State>& states, const std::string& text, int32_t start) {
  const auto len = static_cast<int32_t>(text.size());
  int32_t pos = start;
  for (const State& s : states) {
    if (s.repeat) {
      while (pos < len && s.set.has(static_cast<uint8_t>(text[static_cast<size_t>(pos)]))) ++pos;
    } else if (pos < len) {
      if (!s.set.has(static_cast<uint8_t>(text[static_cast<size_t>(pos)]))) return -1;
      ++pos;
    } else if (!s.eot) {
      return -1;
    }
  }
  return pos;
}

ByteClass set_of(const std::string& bytes) {
  ByteClass set{};
  for (char c : bytes) set.add(static_cast<uint8_t>(c));
  return set;
}

// Random originals: bytes and repetitions of sets over "abc", long rows of
// repetitions among them, so that rows of passing states cross words.
std::vector<State> random_states(std::mt19937& rng) {
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  static const std::string kSets[] = {"a", "b", "c", "ab", "bc", "abc", ""};
  std::vector<State> states;
  const int pieces = 1 + below(12);
  for (int p = 0; p < pieces; ++p) {
    const ByteClass set = set_of(kSets[below(7)]);
    const int kind = below(5);
    if (kind < 2) {
      // A row of repetitions or of bytes, mostly of one set.
      const int n = 1 + below(150);
      const ByteClass byte_set = set_of(below(2) ? "abc" : "ab");
      for (int k = 0; k < n; ++k) {
        const ByteClass other = set_of(kSets[below(7)]);
        if (kind == 0) {
          states.push_back({true, below(10) == 0 ? other : set, false});
        } else {
          states.push_back({false, below(30) == 0 ? other : byte_set, below(30) == 0});
        }
      }
    } else {
      states.push_back({below(3) == 0, set, below(4) == 0});
    }
  }
  return states;
}

// Starts sim at the states, stepped with vectors of at most vector_width
// bytes.
void load(Simulation& sim, const std::vector<State>& states,
          int vector_width = built_vector_width()) {
  sim.begin(static_cast<int32_t>(states.size()), vector_width);
  for (const State& s : states) {
    if (s.repeat) {
      sim.add_repeat(s.set);
    } else if (!s.eot && s.set.count() == 1) {
      sim.add_literal(static_cast<uint8_t>(s.set.first()));
    } else {
      sim.add_byte(s.set, s.eot);
    }
  }
  sim.finish();
}

// From every place, the first end and the leftmost start that succeeds are
// those of the walks, whether the search tries every place or jumps
// straight to the places where an attempt succeeds, and whether it steps
// four words at a time, two or one.
TEST(SimulationTest, FindsTheLeftmostOccurrenceAsTheWalksDo) {
  static Simulation sim;  // its tables are large
  std::mt19937 rng(1111);
  int found = 0;
  int far = 0;  // occurrences of two bytes or more, walked back over
  for (int round = 0; round < 6000; ++round) {
    const std::vector<State> states = random_states(rng);
    load(sim, states, kStepWidths[round % 3]);
    std::string text(static_cast<size_t>(std::uniform_int_distribution<int>(0, 200)(rng)), ' ');
    for (char& c : text) c = "aabc"[std::uniform_int_distribution<int>(0, 3)(rng)];
    const auto len = static_cast<int32_t>(text.size());
    std::vector<int32_t> ends(static_cast<size_t>(len) + 1);
    for (int32_t q = 0; q <= len; ++q) ends[static_cast<size_t>(q)] = walk(states, text, q);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (int32_t from = 0; from <= len; ++from) {
      int32_t start = -1;
      for (int32_t q = from; q <= len && start < 0; ++q) {
        if (ends[static_cast<size_t>(q)] >= 0) start = q;
      }
      const int32_t end = start < 0 ? -1 : ends[static_cast<size_t>(start)];
      const std::string label =
          "round " + std::to_string(round) + " text \"" + text + "\" from " + std::to_string(from);
      ASSERT_EQ(sim.first_end(bytes, len, from, [](int32_t p) { return p; }), end) << label;
      const int32_t next = start < 0 ? len : start;
      ASSERT_EQ(sim.first_end(bytes, len, from, [&](int32_t p) { return std::max(p, next); }), end)
          << label << ", jumping";
      if (start < 0) continue;
      ++found;
      if (end - start > 1) ++far;
      ASSERT_EQ(sim.leftmost_start(bytes, len, from, end), start) << label;
    }
  }
  EXPECT_GT(found, 20000);
  EXPECT_GT(far, 2000);
}

// Hundreds of bytes and repetitions in turn, with rows of repetitions
// longer than a word, on long texts of one letter mostly: threads fill many
// words at once, and carries cross words and whole words, as the step
// the vector steps must take them.
TEST(SimulationTest, StepsManyWordsOfThreadsAsTheWalksDo) {
  static Simulation sim;
  std::mt19937 rng(2222);
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  static const std::string kRepeated[] = {"b", "c", "bc", ""};
  int found = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<State> states;
    for (int k = 200 + below(400); k > 0; --k) {
      states.push_back({false, set_of(below(20) == 0 ? "ab" : "a"), false});
      const int repeats = below(40) == 0 ? 60 + below(140) : 1;
      for (int r = 0; r < repeats; ++r)
        states.push_back({true, set_of(kRepeated[below(4)]), false});
    }
    states.push_back({false, set_of(below(2) ? "c" : "b"), below(2) == 0});
    std::string text(static_cast<size_t>(600 + below(900)), 'a');
    for (int k = below(6); k > 0; --k)
      text[static_cast<size_t>(below(static_cast<int>(text.size())))] = "bc"[below(2)];
    const auto len = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    std::vector<int32_t> ends(static_cast<size_t>(len) + 1);
    for (int32_t q = 0; q <= len; ++q) ends[static_cast<size_t>(q)] = walk(states, text, q);
    for (int32_t from : {0, below(len), below(len), len - below(300)}) {
      int32_t start = from;
      while (start <= len && ends[static_cast<size_t>(start)] < 0) ++start;
      const int32_t end = start > len ? -1 : ends[static_cast<size_t>(start)];
      for (int width : kStepWidths) {
        load(sim, states, width);
        const std::string label = "round " + std::to_string(round) + " from " +
                                  std::to_string(from) + " width " + std::to_string(width);
        ASSERT_EQ(sim.first_end(bytes, len, from, [](int32_t p) { return p; }), end) << label;
        if (end >= 0) {
          ASSERT_EQ(sim.leftmost_start(bytes, len, from, end), start) << label;
        }
      }
      if (end >= 0) ++found;
    }
  }
  EXPECT_GT(found, 20);
}

// The cache of sets: "a\?b" 3000 times then "c" on rows of "a" makes a new
// set at each of the first 6000 places, more than the cache holds, so it
// fills and steps go by the plain step for a while; past them the set
// stays the same and steps come from the cache. At every step width, the
// ends and starts are the walks'.
TEST(SimulationTest, TheCacheOfSetsFillsAndGivesWhatTheStepGives) {
  static Simulation sim;
  std::vector<State> states;
  for (int k = 0; k < 3000; ++k) {
    states.push_back({false, set_of("a"), false});
    states.push_back({true, set_of("b"), false});
  }
  states.push_back({false, set_of("c"), false});
  std::string text(20000, 'a');
  text[15000] = 'c';
  text[15001] = 'b';
  text[19990] = 'c';
  const auto len = static_cast<int32_t>(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::vector<int32_t> ends(static_cast<size_t>(len) + 1);
  for (int32_t q = 0; q <= len; ++q) ends[static_cast<size_t>(q)] = walk(states, text, q);
  for (int width : kStepWidths) {
    load(sim, states, width);
    for (int32_t from : {0, 9000, 12500, 15001, 17000}) {
      int32_t start = from;
      while (start <= len && ends[static_cast<size_t>(start)] < 0) ++start;
      const int32_t end = start > len ? -1 : ends[static_cast<size_t>(start)];
      const std::string label = "from " + std::to_string(from) + " width " + std::to_string(width);
      ASSERT_EQ(sim.first_end(bytes, len, from, [](int32_t p) { return p; }), end) << label;
      if (end >= 0) {
        ASSERT_EQ(sim.leftmost_start(bytes, len, from, end), start) << label;
      }
    }
    EXPECT_GT(sim.cache_fills(), 0) << width;
    EXPECT_GT(sim.cached_steps(), 10000) << width;
  }
}

// Thousands of repetitions that a byte passes: one thread crosses them in
// one step, and the walk back crosses them too.
TEST(SimulationTest, CrossesLongRowsOfRepetitions) {
  static Simulation sim;
  std::vector<State> states;
  states.push_back({false, set_of("a"), false});
  for (int k = 0; k < 5000; ++k) states.push_back({true, set_of(k % 2 ? "b" : "c"), false});
  states.push_back({false, set_of("d"), false});
  load(sim, states);
  const std::string text = "xxaadxad";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(sim.first_end(bytes, 8, 0, [](int32_t p) { return p; }), 5);
  EXPECT_EQ(sim.leftmost_start(bytes, 8, 0, 5), 3);
  EXPECT_EQ(sim.first_end(bytes, 8, 4, [](int32_t p) { return p; }), 8);
  EXPECT_EQ(sim.leftmost_start(bytes, 8, 4, 8), 6);
  EXPECT_EQ(sim.first_end(bytes, 7, 4, [](int32_t p) { return p; }), -1);
}

}  // namespace
}  // namespace engine
