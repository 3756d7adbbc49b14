// SPDX-License-Identifier: MIT
// Worst case: find_or_add costs O(n) word operations for a set of n words
// (its hash, and a comparison with each set of the same hash it probes,
// at most kSlots probes and in practice a few, the table never more than
// half full); a lookup of a transition O(1).
#include "engine/state_cache.h"

#include <algorithm>
#include <cstring>

#include "common/map_in.h"

namespace engine {
namespace {

uint64_t hash_words(const uint64_t* w, int32_t n) {
  // Four lanes of multiply and rotate, so that a long set hashes at about
  // a word a cycle.
  constexpr uint64_t kMul = 0x9e3779b97f4a7c15ULL;
  uint64_t h[4] = {static_cast<uint64_t>(n), 1, 2, 3};
  int32_t k = 0;
  for (; k + 4 <= n; k += 4) {
    for (int l = 0; l < 4; ++l) h[l] = ((h[l] ^ w[k + l]) * kMul) ^ (h[l] >> 29);
  }
  for (; k < n; ++k) h[0] = ((h[0] ^ w[k]) * kMul) ^ (h[0] >> 29);
  return (h[0] ^ (h[1] * 3) ^ (h[2] * 5) ^ (h[3] * 7)) * kMul;
}

}  // namespace

bool StateCache::begin() {
  store_ = storage_.get();
  if (store_ == nullptr) return false;
  clear();
  return true;
}

void StateCache::clear() {
  sets_ = 0;
  store_->first[0] = 0;
  std::fill(store_->slot.begin(), store_->slot.end(), kNone);
  find_or_add(nullptr, 0);  // kEmpty
}

void StateCache::map_in_to(int32_t words) {
  // Mapped in ahead of the copies and rows, which would each take a fault
  // per page: each call maps in at least as much again as there is, so
  // that a few calls map in a full cache and a cache that holds a few sets
  // maps in little more than they take.
  if (words > mapped_words_) {
    const int32_t to = std::min(kWords, std::max({words, 2 * mapped_words_, kMapWords}));
    suite::map_in(&store_->words[static_cast<size_t>(mapped_words_)],
                  static_cast<size_t>(to - mapped_words_) * sizeof(uint64_t));
    mapped_words_ = to;
  }
  if (sets_ >= mapped_sets_) {
    const int32_t to = std::min(kSets, std::max(2 * mapped_sets_, kMapSets));
    suite::map_in(&store_->next[static_cast<size_t>(mapped_sets_ * kRows)],
                  static_cast<size_t>((to - mapped_sets_) * kRows) * sizeof(int32_t));
    mapped_sets_ = to;
  }
}

int32_t StateCache::find_or_add(const uint64_t* words, int32_t n) {
  const uint64_t h = hash_words(words, n);
  // Bound: the table is at most half full, so a probe ends at an empty
  // slot within kSlots steps.
  for (auto i = static_cast<int32_t>(h % kSlots);; i = (i + 1) % kSlots) {
    const int32_t s = store_->slot[static_cast<size_t>(i)];
    if (s == kNone) {
      if (sets_ == kSets || store_->first[static_cast<size_t>(sets_)] + n > kWords) return kNone;
      const int32_t at = store_->first[static_cast<size_t>(sets_)];
      map_in_to(at + n);
      std::copy(words, words + n, &store_->words[static_cast<size_t>(at)]);
      store_->first[static_cast<size_t>(sets_) + 1] = at + n;
      store_->hash[static_cast<size_t>(sets_)] = h;
      std::fill_n(&store_->next[static_cast<size_t>(sets_ * kRows)], kRows, kNone);
      store_->slot[static_cast<size_t>(i)] = sets_;
      return sets_++;
    }
    if (store_->hash[static_cast<size_t>(s)] == h && size(s) == n &&
        std::equal(words, words + n, this->words(s))) {
      return s;
    }
  }
}

}  // namespace engine
