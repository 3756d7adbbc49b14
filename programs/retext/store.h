// SPDX-License-Identifier: MIT
// retext's build constants and the storage they size. A run takes one of
// each from the heap at its start (common/first_use.h) and keeps it for
// its whole length; nothing grows. bench_pairs sizes its stores by the
// same types, so that its times are retext's.
#pragma once

#include <cstdint>

#include "common/first_use.h"
#include "common/map_in.h"
#include "engine/matcher.h"

namespace retext {

struct RetextStore {
  static constexpr int32_t bufsiz = 900000;
  static constexpr int32_t orgsiz = 100000;
  static constexpr int32_t trnsiz = 100000;
  static constexpr int32_t memsiz = 100000;

  uint8_t orgstr[orgsiz];
  uint8_t orgmod[orgsiz];
  uint8_t trnstr[trnsiz];
  uint8_t memstr[memsiz];
};

// Every original retext compiles fits the matcher's tables, also one
// taken from the memory, which goes through orgstr.
static_assert(RetextStore::orgsiz <= engine::Matcher::kMaxPositions);

// The two text buffers, which most runs write in full. They are taken on
// a large-page boundary and in whole large pages (TextStoreFirstUse), so
// that they can be mapped in at once.
struct TextStore {
  uint8_t bufstr[RetextStore::bufsiz];
  uint8_t bufst2[RetextStore::bufsiz];
};
using TextStoreFirstUse = suite::FirstUse<TextStore, suite::kLargePage>;

}  // namespace retext
