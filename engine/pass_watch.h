// SPDX-License-Identifier: MIT
// The watch on a rewinding source. A pass is the part of a run from
// the top of the substitutions source to the rewind that reads it again.
// Every pass reads the same pairs, so a pass that ends with the state it
// began with does exactly the same again, pass after pass, for ever: the
// watch keeps the state at the start of each pass and tells at its rewind
// whether the pass has changed it.
//
// A run can also come back after two passes or more to a state that an
// earlier pass began with: from there it goes round the same passes for
// ever. The watch keeps the states the passes of the run began with, in
// an arena of kArenaBytes taken at the run's first rewind, and a table
// of their fingerprints (two 64-bit hashes of bytes and levels). At each
// rewind it looks the next pass's state up by its fingerprint and
// compares the state itself with every kept one of the same fingerprint:
// only an equal state ends the run, so no collision of the hashes, chance
// or made on purpose, can end it early.
//
// The bound: the states of the run's first kRememberedPasses passes are
// kept while they fit in the arena together (a state takes its bytes,
// 8 per open level and 32 more: all of them while each holds at most
// 224 bytes with no level open, at least 16 of the largest texts and
// memories); a pass that begins as a kept one did ends the run at that
// rewind, the first that comes back. A round none of whose states was
// kept is caught by a copy of the state of the latest pass whose number
// is a power of two, compared the same way: later than where the round
// first comes back, but before the run has made three times the passes
// it took to get there.
//
// The state is what decides the course of a pass: the current text, the
// selection levels with their limits and saved text, the memory, and
// whether a string was changed since the last stop test (the question the
// next stop test asks). The run totals and which of the two buffers holds
// the text play no part.
//
// The cost per pass: the state is copied once as the pass begins (into
// the arena while there is room, so that keeping it is free), compared
// once at its rewind and hashed once; a run that never rewinds takes
// neither the arena nor the table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "common/first_use.h"
#include "engine/dopair.h"
#include "engine/pair.h"

namespace engine {

class PassWatch {
 public:
  // Two 64-bit hashes of a state.
  struct Fingerprint {
    uint64_t a = 0;
    uint64_t b = 0;
    bool operator==(const Fingerprint&) const = default;
  };
  // A state as the watch reads it: the bytes of the current text, then
  // the saved text of the levels at the top of the buffer, then the
  // memory; the levels and flags.
  struct State {
    const uint8_t* text;
    int32_t text_len;
    const uint8_t* saved;
    int32_t saved_len;
    const uint8_t* memory;
    int32_t memory_len;
    int32_t levnum;
    const int32_t* levtop;  // [0, levnum]
    const int32_t* levsuf;  // [1, levnum]; [0] is not read
    bool changed_since_stop;
    int32_t memmax;
  };
  using Hash = Fingerprint (*)(const State&);
  // The hash the watch uses unless it is given another.
  static Fingerprint fingerprint(const State& state);

  explicit PassWatch(Hash hash = &PassWatch::fingerprint) : hash_(hash) {}

  // Keeps the state as a pass begins, after dopair_start or a rewind. Its
  // room, the text buffer's and the memory's capacities, is taken on the
  // first call (and again when a later run's capacities are larger); a
  // limit too small for it ends the program.
  void start(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem);
  // True when the state is the one start kept.
  bool unchanged(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem) const;

  // Forgets the passes of an earlier source or run: the next rewind is
  // the first of the run.
  void forget_passes() {
    passes_ = 0;
    kept_in_arena_ = false;
  }
  // At a rewind whose pass did not end as it began (unchanged is false):
  // true when the state, the one the next pass would begin with, is the
  // one an earlier pass of the run began with (within the bound above).
  // The arena and the table are taken on the first call; a limit too
  // small for them ends the program. The next start is given this state.
  bool seen_before(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem);

  static constexpr int32_t kRememberedPasses = 1 << 16;
  static constexpr int64_t kArenaBytes = int64_t{16} * 1024 * 1024;

 private:
  static State state_of(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem);

  // A kept state: this head, levtop[0, levnum] and levsuf[0, levnum]
  // (levsuf[0] kept as 0), then the bytes of text, saved text and memory;
  // records follow each other on 8-byte boundaries.
  struct Record {
    int32_t levnum;
    int32_t memmax;
    int32_t text_len;
    int32_t saved_len;
    int32_t memory_len;
    int32_t changed_since_stop;
  };
  static int64_t record_bytes(const State& state);
  // The most a record of a run with these capacities can take.
  static int64_t largest_record(const TextBuffers& text, const Memory& mem);
  static void write_record(uint8_t* to, const State& state);
  static State state_in(const uint8_t* record);
  static bool same(const State& x, const State& y);

  // Taken on a large-page boundary, so that the part a copy uses can be
  // mapped in at once (common/map_in.h).
  struct Release {
    void operator()(uint8_t* p) const;
  };
  using Store = std::unique_ptr<uint8_t, Release>;
  // Makes store hold at least bytes, keeping its room in room.
  static void take(Store& store, int64_t& room, int64_t bytes);

  Hash hash_;
  Store store_;  // the pass's state, when not in the arena
  int64_t room_ = 0;
  const uint8_t* kept_ = nullptr;  // the record of the pass under way
  bool kept_in_arena_ = false;     // at arena_used_, not yet in the table

  // The records of the kept states, then room for one more: the landmark.
  Store arena_;
  int64_t arena_room_ = 0;
  int64_t arena_used_ = 0;
  int64_t landmark_at_ = 0;  // where the landmark's record lies

  // Open addressing, at most half full; an empty slot has record 0.
  struct Slot {
    Fingerprint fp;
    int64_t record;  // 1 + the offset of the state's record in the arena
  };
  struct SeenPasses {
    static constexpr int32_t kSlots = 2 * kRememberedPasses;
    std::array<Slot, kSlots> slots;
  };
  // True when a state of the table is the state itself.
  bool in_table(const Fingerprint& fp, const State& state);
  void add_to_table(const Fingerprint& fp, int64_t offset);

  suite::FirstUse<SeenPasses> seen_;
  int64_t passes_ = 0;       // pass starts counted in this run
  int32_t kept_states_ = 0;  // of them in the table
  Fingerprint pass_fp_{};    // of the pass under way, once known
  bool has_landmark_ = false;
  Fingerprint landmark_fp_{};
};

}  // namespace engine
