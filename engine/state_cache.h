// SPDX-License-Identifier: MIT
// The simulation's cache of state sets and their transitions, as a lazy
// DFA keeps them: a set of live states met before gets a number, and a
// byte that moved it once moves it again to the set it moved it to then,
// at the cost of one lookup instead of a step over all its words. The
// simulation (engine/simulation.h) owns it; its storage, of fixed
// capacity, is taken on first use and kept for later originals.
#pragma once

#include <array>
#include <cstdint>

#include "common/first_use.h"

namespace engine {

class StateCache {
 public:
  // At most kSets sets of kWords words together; rows of kRows bytes.
  static constexpr int32_t kSets = 1024;
  static constexpr int32_t kWords = 1 << 19;
  static constexpr int kRows = 256 + 1;
  static constexpr int32_t kNone = -1;
  // The empty set, in the cache from its start.
  static constexpr int32_t kEmpty = 0;

  // Empties it for a new original (all but the empty set); false when its storage cannot be had
  // (the simulation then steps every byte).
  bool begin();
  // Empties it but for the empty set.
  void clear();

  // The set that row moves set s to, as set_id << 1 | accepted, or kNone
  // when not yet known.
  int32_t next(int32_t s, int row) const {
    return store_->next[static_cast<size_t>(s * kRows + row)];
  }
  void set_next(int32_t s, int row, int32_t to, bool accepted) {
    store_->next[static_cast<size_t>(s * kRows + row)] = to << 1 | static_cast<int32_t>(accepted);
  }
  // The number of the set of words[0..n-1] (its highest word nonzero, or
  // n = 0), added when new; kNone when the cache is full.
  int32_t find_or_add(const uint64_t* words, int32_t n);
  // Set s: its words and how many.
  const uint64_t* words(int32_t s) const {
    return &store_->words[static_cast<size_t>(store_->first[static_cast<size_t>(s)])];
  }
  int32_t size(int32_t s) const {
    return store_->first[static_cast<size_t>(s) + 1] - store_->first[static_cast<size_t>(s)];
  }

 private:
  // Twice kSets slots: a probe meets an empty one within a few.
  static constexpr int32_t kSlots = 2 * kSets;
  struct Store {
    std::array<uint64_t, kWords> words;
    std::array<int32_t, kSets + 1> first;  // set s: words[first[s], first[s + 1])
    std::array<int32_t, kSets * kRows> next;
    std::array<int32_t, kSlots> slot;  // set numbers by hash, kNone for empty
    std::array<uint64_t, kSets> hash;
  };

  // Words and sets' rows are mapped in at least kMapWords and kMapSets
  // at a time (map_in_to makes room for set sets_ and words [0, words)).
  static constexpr int32_t kMapWords = 1 << 12;
  static constexpr int32_t kMapSets = 16;
  void map_in_to(int32_t words);

  suite::FirstUse<Store> storage_;
  Store* store_ = nullptr;
  int32_t sets_ = 0;
  int32_t mapped_words_ = 0;
  int32_t mapped_sets_ = 0;
};

}  // namespace engine
