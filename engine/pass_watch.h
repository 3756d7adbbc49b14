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
// ever. The watch keeps a fingerprint of the state each pass began with
// (two 64-bit hashes of its bytes and levels) and tells at each rewind
// whether the next pass would begin as an earlier one did. The pass that
// ends as it began is told by comparing the state itself; a longer round
// by its fingerprint.
//
// The state is what decides the course of a pass: the current text, the
// selection levels with their limits and saved text, the memory, and
// whether a string was changed since the last stop test (the question the
// next stop test asks). The run totals and which of the two buffers holds
// the text play no part.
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
  // Keeps the state as a pass begins, after dopair_start or a rewind. Its
  // room, the text buffer's and the memory's capacities, is taken on the
  // first call (and again when a later run's capacities are larger); a
  // limit too small for it ends the program.
  void start(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem);
  // True when the state is the one start kept.
  bool unchanged(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem) const;

  // Forgets the passes of an earlier source or run: the next rewind is
  // the first of the run.
  void forget_passes() { passes_ = 0; }
  // At a rewind whose pass did not end as it began (unchanged is false):
  // true when the state, the one the next pass would begin with, is the
  // one an earlier pass of the run began with; otherwise it is remembered
  // for the rewinds to come. The fingerprints of the first
  // kRememberedPasses passes are kept, in a table taken on the first call;
  // past them, each state is also set against that of the latest pass
  // whose number is a power of two, so that a round of any length still
  // ends: later than where it first comes back, but before the run has
  // made three times the passes it took to get there.
  bool seen_before(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem);

  static constexpr int32_t kRememberedPasses = 1 << 16;

 private:
  // The bytes of the state: the current text, then the saved text of
  // the levels at the top of the buffer, then the memory.
  struct Bytes {
    const uint8_t* text;
    int32_t text_len;
    const uint8_t* saved;
    int32_t saved_len;
    const uint8_t* memory;
    int32_t memory_len;
  };
  static Bytes bytes_of(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem);

  // Taken once, on a large-page boundary, so that the part a pass uses
  // can be mapped in at once (common/map_in.h).
  struct Release {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t, Release> store_;
  int64_t room_ = 0;
  int32_t levnum_ = 0;
  std::array<int32_t, kMaxLevels + 1> levtop_{};
  std::array<int32_t, kMaxLevels + 1> levsuf_{};
  bool changed_since_stop_ = false;
  int32_t memmax_ = -1;
  int32_t text_len_ = 0;
  int32_t saved_len_ = 0;

  // Two independent 64-bit hashes of a state; never both 0.
  struct Fingerprint {
    uint64_t a = 0;
    uint64_t b = 0;
    bool operator==(const Fingerprint&) const = default;
  };
  static Fingerprint fingerprint(const Bytes& bytes, int32_t levnum, const int32_t* levtop,
                                 const int32_t* levsuf, bool changed_since_stop, int32_t memmax);
  Fingerprint kept_fingerprint() const;

  // Open addressing, at most half full; an empty slot is all 0.
  struct SeenPasses {
    static constexpr int32_t kSlots = 2 * kRememberedPasses;
    std::array<Fingerprint, kSlots> slots;
  };
  // True when fp is in the table; otherwise, with add, adds it.
  bool in_table(const Fingerprint& fp, bool add);

  suite::FirstUse<SeenPasses> seen_;
  int64_t passes_ = 0;      // pass starts remembered in this run
  Fingerprint pass_fp_{};   // of the pass under way, once known
  Fingerprint landmark_{};  // past the table: of the latest power-of-two pass
};

}  // namespace engine
