// SPDX-License-Identifier: MIT
// What the platforms share: the list of watched files.
#include "common/ending_signals.h"

#include <cstring>

namespace suite {
namespace {

// The longest name watched: longer than any path the systems take.
constexpr std::size_t kMaxWatchedName = 4096;

// The files a signal that ends the program removes first; an empty name
// is a free place. Written with the ending signals blocked, read by the
// handlers: the one state of this file, since a handler can be handed
// nothing.
char watched[RemovedOnEndingSignal::kMaxWatchedFiles][kMaxWatchedName + 1] = {};

}  // namespace

bool RemovedOnEndingSignal::watch(const char* name) {
  forget();
  if (std::strlen(name) > kMaxWatchedName) return false;
  EndingSignalsBlocked blocked;
  for (int i = 0; i < kMaxWatchedFiles; ++i) {
    if (watched[i][0] == '\0') {
      std::strcpy(watched[i], name);
      slot_ = i;
      return true;
    }
  }
  return false;
}

void RemovedOnEndingSignal::forget() {
  if (slot_ < 0) return;
  EndingSignalsBlocked blocked;
  watched[slot_][0] = '\0';
  slot_ = -1;
}

void remove_watched_files(int (*remove)(const char* name)) {
  for (const char* name : watched) {
    if (name[0] != '\0') remove(name);
  }
}

}  // namespace suite
