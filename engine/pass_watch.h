// SPDX-License-Identifier: MIT
// The watch on a rewinding source. A pass is the part of a run from
// the top of the substitutions source to the rewind that reads it again.
// Every pass reads the same pairs, so a pass that ends with the state it
// began with does exactly the same again, pass after pass, for ever: the
// watch keeps the state at the start of each pass and tells at its rewind
// whether the pass has changed it.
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
};

}  // namespace engine
