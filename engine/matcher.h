// SPDX-License-Identifier: MIT
// The compiled original of one pair, as the matcher uses it: a list of
// elements, each with the set of bytes it takes, built once per dosubs call
// instead of once per start position. An attempt starts in exact mode and
// the mode switches are positions of the original, so the case mode of
// every element, and with it its byte set, is known before the scan.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/byte_class.h"
#include "engine/pair.h"
#include "engine/search_plan.h"
#include "engine/simulation.h"

namespace engine {

class Matcher {
 public:
  // Most positions an original may have; the programs' originals hold at
  // most 100000 (retext's orgsiz).
  static constexpr int32_t kMaxPositions = 100000;

  // Compiles pair.orgstr/orgmod positions 1..orgmax (at most kMaxPositions)
  // and plans the search of start positions in text[0..len-1], whose bytes
  // it samples to tell the rare from the common.
  void compile(const CompiledPair& pair, const uint8_t* text, int32_t len);

  // The fewest bytes an occurrence can take: a class that the end of the
  // text satisfies and a repetition may take none.
  int32_t min_length() const {
    int32_t n = 0;
    for (int32_t e = 0; e < nelements_; ++e) {
      const Element& el = elements_[e];
      const bool literal = el.op == Op::kLiteral || (el.op == Op::kStretch && el.length > 0);
      const bool one_class = el.op == Op::kClass || (el.op == Op::kStretch && el.length == 0);
      if (literal) n += el.length;
      if (one_class && !el.eot) ++n;
    }
    return n;
  }

  // True when an attempt can reach a code the compiler never produces;
  // such an attempt writes the codes and ends with "Program error in
  // dosubs", so every start position must then be tried in order.
  bool has_error() const { return has_error_; }

  // Tries the original at start index i (0-based, i == len is the end of
  // the text). On success returns true with end the index after the
  // occurrence (end == i for an empty one). On failure returns false with
  // end the next start worth trying: when the original begins with m
  // one-byte elements and a repetition, and the attempt got through them
  // to the repetition's run ending at q, every start up to q - m that gets
  // through them reaches the same q and fails the same way. Once the
  // simulation searches, it is the next start that succeeds (len + 1 when
  // none does).
  bool match_at(const uint8_t* text, int32_t len, int32_t i, int32_t& end) const;

  // The first start index from i on (i <= len) at which an attempt may
  // succeed; an attempt at every index skipped would fail. Returns at most
  // len. An original with many repetitions is searched by following all
  // attempts at once: the start returned is then the first that succeeds
  // (len when none does), and match_at at it answers from that search.
  int32_t next_candidate(const uint8_t* text, int32_t len, int32_t i);

  // With on, every original that cannot end the program is searched by
  // following all attempts at once from its first search.
  static void simulate_all_for_testing(bool on) { simulate_all_ = on; }
  // How many searches have taken that up since the program started.
  static int64_t simulations_for_testing() { return simulations_; }


 private:
  // kStretch: the first element of a long stretch (a literal if its length
  // is above 0, else a class), which the attempt takes whole. kKnown: the
  // first element, once the simulation searches; an attempt then takes
  // what the simulation found.
  enum class Op : uint8_t {
    kLiteral,
    kClass,
    kRepeat,
    kError,
    kStretch,
    kKnown
  };  // the one-byte kinds first
  struct Element {
    Op op;
    bool eot;         // kClass: succeeds at the end of the text
    uint8_t c, code;  // kError: the position's orgstr and orgmod bytes;
                      // kRepeat: code 1 when c is the only byte it stops at
    int32_t first;    // kLiteral: index into literals_; kClass, kRepeat: into classes_
    int32_t length;   // kLiteral: bytes in the run
    int32_t seg;      // kLiteral, kClass: the long stretch it begins, or -1
  };
  // A stretch of at least kLongStretch one-byte elements between
  // repetitions. An attempt tests it byte by byte while that stays cheap;
  // past its budget the stretch is followed through the text once, all
  // starts at a time (see stretch_at).
  static constexpr int32_t kLongStretch = 64;
  static constexpr int32_t kMaxStretchWords = kMaxPositions / 64 + kMaxPositions / kLongStretch + 1;
  struct Stretch {
    int32_t first;   // its first element
    int32_t last;    // the element after it
    int32_t width;   // bytes it takes inside the text
    int32_t need;    // bytes it needs inside the text: past them, every
                     // element is one that the end of the text satisfies
    int32_t words;   // 64-bit words of one row of its table
    int32_t table;   // its rows in stretch_bits_, one per byte value
    int64_t spent;   // bytes tested one by one so far
    bool streaming;  // past its budget
    int32_t from;    // streaming: the first start followed
    int32_t at;      // streaming: the text is read up to here
    int32_t top;     // streaming: the state's words above it are 0
    int32_t rare;    // the byte of it whose set has the fewest members
    ByteClass rare_set;
  };
  // What an earlier attempt of this call saw at a repetition: the run it
  // walked from `from` stops at `stop`; an attempt whose run stopped at
  // `seen` went on to fail (result -1) or to end at result.
  struct RunMemo {
    int32_t from, stop, seen, result;
  };
  using Search = SearchPlan::Search;
  using Wide = SearchPlan::Wide;

  // The simulation: for originals of more than 8 elements and at least
  // kManyRepeats repetitions, taken up once the attempts have reached more
  // than kSwitch repetitions per word of its states for each byte searched
  // (and kSwitchFloor bytes more).
  static constexpr int32_t kManyRepeats = 2;
  static constexpr int64_t kSwitch = 4;
  static constexpr int64_t kVisit = 4;  // a repetition reached, in bytes of a run
  static constexpr int64_t kSwitchFloor = 64;
  static_assert(Simulation::kMaxStates >= kMaxPositions);

  void emit(ByteClass& set, bool eot, bool negate, bool repeat);
  // Whether the compiled elements may be simulated: many repetitions, and
  // no attempt can end the program.
  void plan_simulation();
  // Gives them to the simulation, which searches from then on.
  void start_simulation();
  // next_candidate's search for the others, and the simulation's.
  int32_t first_candidate(const uint8_t* text, int32_t len, int32_t i) const;
  int32_t simulated_candidate(const uint8_t* text, int32_t len, int32_t i);
  // The simulation's first occurrence from i on: its start and end in
  // known_start_ and known_end_, or known_end_ < 0 when there is none.
  void find_known(const uint8_t* text, int32_t len, int32_t i) const;
  // match_at once the simulation searches: what it found at known_start_,
  // else what it finds from i.
  bool known_at(const uint8_t* text, int32_t len, int32_t i, int32_t& end) const;
  void find_stretches();
  // Where the long stretch s ends when it matches from pos, else -1.
  int32_t stretch_at(int32_t s, const uint8_t* text, int32_t len, int32_t pos) const;
  int32_t take(const Element& el, const uint8_t* text, int32_t len, int32_t pos) const;
  bool stretch_walk(Stretch& st, const uint8_t* text, int32_t len, int32_t& pos) const;
  void stretch_start(Stretch& st, int32_t from) const;
  // Notes the outcome of the current attempt at the first nvisited
  // repetitions it went through, and what it cost: those and their runs.
  void remember(int32_t nvisited, int32_t result) const;
  // Plans the search for the compiled elements and this text into plan_,
  // which nothing else writes: four decisions, one routine each, in order.
  void plan_search(const uint8_t* text, int32_t len);
  // 1. Which repetition an attempt's failure lets the next start skip past
  // (skip_repeat, skip_width), and whether the original begins with one.
  void plan_skip(SearchPlan& plan) const;
  // 2. What the search looks for: for a leading repetition, the byte its
  // run stops at (false when there is none to look for); else the
  // searched and the confirming offsets of the leading one-byte elements,
  // returning how often the pair stops in the sample.
  bool plan_leading_repeat(SearchPlan& plan, ByteClass& best, ByteClass& second) const;
  int64_t plan_offsets(SearchPlan& plan, const uint8_t* text, int32_t len, ByteClass& best,
                       ByteClass& second) const;
  // 3. Whether the end of the first repetition's run stops less often than
  // stops, and is looked for instead.
  void plan_run_end(SearchPlan& plan, const uint8_t* text, int32_t len, int64_t stops,
                    ByteClass& best, ByteClass& second) const;
  // 4. How the sets best (searched) and second (confirming) are looked
  // for: their tables and ranges, the prefix bits, memchr or a vector scan.
  void plan_scan(SearchPlan& plan, const ByteClass& best, const ByteClass& second) const;
  // Which 64-byte scan the planned search takes, if the processor has one.
  static void choose_wide(SearchPlan& plan);
  // Counts the bytes of stretches spread over the text into count_.
  void take_sample(const uint8_t* text, int32_t len);
  // Calls f(s) for each start s in the sampled stretches, with width bytes
  // from s in the text, whose byte at s + offset is in set; returns how
  // many times f returned true. A set common in the sample is looked for
  // in every scale-th stretch only, for about most starts: the counts are
  // then scale times too small.
  template <typename F>
  int64_t for_each_sampled(const uint8_t* text, int32_t len, const ByteClass& set, int32_t offset,
                           int32_t width, int64_t most, int64_t& scale, F f) const;
  // The byte set of the k-th byte from element e on, when the elements up
  // to it take one byte each; with eot, whether the end of the text may
  // stand in for that byte.
  bool one_byte_set(int32_t e, int32_t k, ByteClass& set, bool* eot = nullptr) const;
  void plan_prefix(SearchPlan& plan) const;
  // For an original that begins with one-byte elements, the last of them
  // x, then "\?x" and an element of one byte: the run's set, and the set
  // of that element less the run's.
  bool run_then_byte(const SearchPlan& plan, ByteClass& run, ByteClass& next) const;
  // The first start index in [i, limit) that passes the search, or limit.
  int32_t scan_byte(const uint8_t* text, int32_t len, int32_t i, int32_t limit) const;
  int32_t scan(const uint8_t* text, int32_t len, int32_t i, int32_t limit) const;
  // The scan through the tables, one start at a time: where no vector
  // scan serves, and past a vector scan's last whole block.
  int32_t scan_tables(const uint8_t* text, int32_t len, int32_t p, int32_t limit) const {
    for (; p < limit; ++p) {
      if (plan_.table[text[p + plan_.offset]] && plan_.passes(text, len, p)) return p;
    }
    return limit;
  }
  // The vector scans in blocks of 16, 32 and 64 bytes (in the x86 source
  // only, see engine/scan.h): true with p the first
  // start that passes; false with p where the whole blocks end.
  bool scan16(const uint8_t* text, int32_t len, int32_t& p, int32_t limit) const;
  bool scan32(const uint8_t* text, int32_t len, int32_t& p, int32_t limit) const;
  bool scan32_ranges(const uint8_t* text, int32_t len, int32_t& p, int32_t limit) const;
  bool scan64(const uint8_t* text, int32_t len, int32_t& p, int32_t limit) const;
  // The walk all vector scans share, one block of kStep starts at a time:
  // fits(x, y) gives, as a mask, the starts of a block whose bytes at x
  // (searched offset) and y (second, the confirming offset) fit.
  template <int32_t kStep, typename F>
  bool blocks(const uint8_t* text, int32_t len, int32_t& p, int32_t limit, int32_t second,
              F fits) const;
  // The same with 64 starts a block, four blocks a round.
  template <typename F>
  bool blocks64(const uint8_t* text, int32_t len, int32_t& p, int32_t limit, F fits) const;
  bool scan64_ranges(const uint8_t* text, int32_t len, int32_t& p, int32_t limit) const;
  bool scan64_sets(const uint8_t* text, int32_t len, int32_t& p, int32_t limit) const;
  // The first start q + k, for the bits k of m from the lowest, that
  // passes: true with p that start.
  bool pick(const uint8_t* text, int32_t len, uint64_t m, int32_t q, int32_t& p) const {
    for (; m != 0; m &= m - 1) {
      const int32_t r = q + std::countr_zero(m);
      if (plan_.passes(text, len, r)) {
        p = r;
        return true;
      }
    }
    return false;
  }

  int32_t nelements_ = 0;
  int32_t nliterals_ = 0;
  int32_t nclasses_ = 0;
  bool has_error_ = false;
  // Written by plan_search alone, once per pair; only read after.
  SearchPlan plan_;

  // The sampled byte counts and the length of the text they were taken
  // from.
  std::array<int32_t, 256> count_{};
  int32_t samples_ = 0;
  int32_t sampled_len_ = -1;
  int32_t sample_uses_ = 0;

  bool remembers_ = false;
  bool may_simulate_ = false;
  bool simulates_ = false;
  int32_t states_ = 0;  // the simulation's states
  // kSwitch * kVisit per word of its states.
  int64_t switch_rate_ = 0;
  // Repetitions reached by the attempts of this call (kVisit each) and the
  // bytes their runs took.
  mutable int64_t walked_ = 0;
  // What the simulation found: the first start that succeeds and its end
  // (-1: no start from the search's first place on succeeds), for the
  // attempt at that start; known_start_ is -1 once it is used.
  mutable int32_t known_start_ = -1;
  mutable int32_t known_end_ = -1;
  mutable Simulation simulation_;
  static inline bool simulate_all_ = false;
  static inline int64_t simulations_ = 0;
  int32_t nstretches_ = 0;
  int32_t stretch_words_ = 0;
  mutable std::array<Stretch, kMaxPositions / kLongStretch + 1> stretches_;
  // Per long stretch: its table (bit k of row c: byte c fits its k-th
  // byte), then the state of the starts followed (bit k: the first k + 1
  // bytes fit), built when the stretch first streams.
  mutable std::array<uint64_t, 257 * kMaxStretchWords> stretch_bits_;
  // Per repetition (by element), what earlier attempts saw there; and the
  // repetitions the current attempt went through.
  mutable std::array<RunMemo, kMaxPositions> memo_;
  mutable std::array<int32_t, kMaxPositions> visited_;

  std::array<Element, kMaxPositions> elements_;
  std::array<uint8_t, kMaxPositions> literals_;
  std::array<ByteClass, kMaxPositions> classes_;
};

}  // namespace engine
