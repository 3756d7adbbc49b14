// SPDX-License-Identifier: MIT
// The matcher: finds the occurrences of one pair's original in a text for
// dosubs. Its stages, one module each, hand on frozen results:
//
//   compile (compiled_original.h)  -> CompiledOriginal, then only read
//   plan_search (search_plan.h)    -> SearchPlan, then only read
//   first_candidate (scan.h)       the start scanner over the plan
//   Attempts (attempts.h)          one start at a time; owns its notes
//   Simulation (simulation.h)      all attempts at once
//
// Words, one meaning each, in all of them:
// - element: what one attempt takes as a unit: a literal (a string of
//   bytes to compare), a class (one byte of a set, or the end of the
//   text), a repetition (any number of bytes of a set, possessive), or an
//   error code.
// - one-byte element: a literal or a class; a stretch is a row of them
//   between repetitions, a long stretch one of at least 64 bytes.
// - needle: the longest literal of a long stretch, when it has one of at
//   least 64 bytes, looked up by the Two-Way search (engine/two_way.h).
// - streak: the bytes of the text a repetition takes.
// - run: not a word of the matcher's; the engine's run is RunState's
//   (engine/run_state.h).
// - sample window: one of the 128-byte pieces of the text whose bytes are
//   counted to plan the search.
// - searched set, confirming set: the byte sets the search looks for at
//   the searched offset and checks at the confirming offset; the paired
//   offset is the confirming one, or the searched one when there is none.
// - simulated: found by the simulation (the start and end it found).
// - 64-byte scan: the start scan of 64-byte blocks (SearchPlan::Scan64).
// - cached step: the simulation's step taken from its cache of sets
//   (engine/state_cache.h).
// - vector step: the simulation's step of two or four words of states at
//   a time.
// - vector width: the widest vectors the scans and the vector step may
//   use, a setting of the matcher (engine/vector_width.h); the plan
//   carries it, and the simulation is given it when it begins.
#pragma once

#include <cstdint>

#include "engine/attempts.h"
#include "engine/compiled_original.h"
#include "engine/pair.h"
#include "engine/scan.h"
#include "engine/search_plan.h"
#include "engine/simulation.h"
#include "engine/vector_width.h"

namespace engine {

class Matcher {
 public:
  static constexpr int32_t kMaxPositions = CompiledOriginal::kMaxPositions;

  // Compiles pair.orgstr/orgmod positions 1..orgmax (at most kMaxPositions)
  // and plans the search of start positions in text[0..len-1], whose bytes
  // it samples to tell the rare from the common.
  void compile(const CompiledPair& pair, const uint8_t* text, int32_t len) {
    compile_original(pair);
    plan(text, len);
  }
  // The two halves of compile, for a caller that may not search: the
  // original alone (min_length, has_error and original answer from it),
  // then the plan of the search.
  void compile_original(const CompiledPair& pair) { original_.compile(pair); }
  void plan(const uint8_t* text, int32_t len);

  // The fewest bytes an occurrence can take.
  int32_t min_length() const { return original_.min_length(); }
  // The original as compiled.
  const CompiledOriginal& original() const { return original_; }

  // True when an attempt can reach a code the compiler never produces;
  // such an attempt writes the codes and ends with "Program error in
  // dosubs", so every start position must then be tried in order.
  bool has_error() const { return original_.has_error; }

  // Tries the original at start index i, as Attempts::match_at says. Once
  // the simulation searches, on failure end is the next start that
  // succeeds (len + 1 when none does).
  bool match_at(const uint8_t* text, int32_t len, int32_t i, int32_t& end) {
    // Attempts take what the simulation finds, at no cost to the others.
    if (simulates_) return simulated_at(text, len, i, end);
    return attempts_.match_at(text, len, i, end);
  }

  // The first start index from i on (i <= len) at which an attempt may
  // succeed; an attempt at every index skipped would fail. Returns at most
  // len. An original with many repetitions is searched by following all
  // attempts at once: the start returned is then the first that succeeds
  // (len when none does), and match_at at it answers from that search.
  int32_t next_candidate(const uint8_t* text, int32_t len, int32_t i) {
    // Once the attempts have reached more repetitions than following them
    // all at once would have cost, they are followed all at once.
    if (!may_simulate_) return first_candidate(plan_, text, len, i);
    if (!simulates_ && attempts_.walked() <= switch_rate_ * (int64_t{i} + kSwitchFloor) &&
        !simulate_all_) {
      return first_candidate(plan_, text, len, i);
    }
    return simulated_candidate(text, len, i);
  }

  // With on, every original that cannot end the program is searched by
  // following all attempts at once from its first search: a setting of
  // this matcher, for the tests that hold the two searches side by side.
  void simulate_all(bool on) { simulate_all_ = on; }
  // How many searches of this matcher have taken that up.
  int64_t simulations() const { return simulations_; }
  // The widest vectors its scans and the simulation's step may use, from
  // the next plan on (engine/vector_width.h): a setting of this matcher,
  // for the tests that run each scan and step on a processor that has the
  // widest.
  void vector_width(int bytes) { vector_width_ = bytes; }
  int vector_width() const { return vector_width_; }

 private:
  // The simulation: for originals of more than kFewElements elements and
  // at least kManyRepeats repetitions, taken up once the attempts have
  // reached more than kSwitch repetitions per word of its states for each
  // byte searched (and kSwitchFloor bytes more).
  static constexpr int32_t kManyRepeats = 2;
  static constexpr int64_t kSwitch = 4;
  static constexpr int64_t kSwitchFloor = 64;
  static_assert(Simulation::kMaxStates >= kMaxPositions);

  // Whether the compiled original may be simulated: many repetitions, and
  // no attempt can end the program.
  void plan_simulation();
  // Gives it to the simulation, which searches from then on.
  void start_simulation();
  int32_t simulated_candidate(const uint8_t* text, int32_t len, int32_t i);
  // The simulation's first occurrence from i on: its start and end in
  // simulated_start_ and simulated_end_, or simulated_end_ < 0 when there
  // is none.
  void simulate_from(const uint8_t* text, int32_t len, int32_t i);
  // match_at once the simulation searches: what it found at
  // simulated_start_, else what it finds from i.
  bool simulated_at(const uint8_t* text, int32_t len, int32_t i, int32_t& end);

  CompiledOriginal original_;
  TextSample sample_;
  SearchPlan plan_;
  Attempts attempts_;
  Simulation simulation_;

  bool may_simulate_ = false;
  bool simulates_ = false;
  int32_t states_ = 0;  // the simulation's states
  // kSwitch * kVisit per word of its states.
  int64_t switch_rate_ = 0;
  // What the simulation found: the first start that succeeds and its end
  // (-1: no start from the search's first place on succeeds), for the
  // attempt at that start; simulated_start_ is -1 once it is used.
  int32_t simulated_start_ = -1;
  int32_t simulated_end_ = -1;
  bool simulate_all_ = false;
  int64_t simulations_ = 0;
  int vector_width_ = built_vector_width();
};

}  // namespace engine
