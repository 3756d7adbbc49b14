// SPDX-License-Identifier: MIT
// What the platforms share: the list of watched files.
#include "common/ending_signals.h"

#include <cstring>
#include <new>

namespace suite {
namespace {

// The longest name watched: longer than any path the systems take.
constexpr std::size_t kMaxWatchedName = 4096;

// The first of the watched files, which a signal that ends the program
// removes first. Linked and unlinked with the ending signals blocked,
// walked by the handlers: the one state of this file, since a handler can
// be handed nothing.
RemovedOnEndingSignal* first_watched = nullptr;

}  // namespace

bool RemovedOnEndingSignal::watch(const char* name) {
  forget();
  const std::size_t size = std::strlen(name);
  if (size > kMaxWatchedName) return false;
  // Taken before it is linked: a handler never meets a name half copied.
  name_.reset(new (std::nothrow) char[size + 1]);
  if (name_ == nullptr) return false;
  std::memcpy(name_.get(), name, size + 1);
  EndingSignalsBlocked blocked;
  next_ = first_watched;
  if (next_ != nullptr) next_->prev_ = this;
  first_watched = this;
  return true;
}

void RemovedOnEndingSignal::forget() {
  if (name_ == nullptr) return;
  {
    EndingSignalsBlocked blocked;
    if (prev_ != nullptr) {
      prev_->next_ = next_;
    } else {
      first_watched = next_;
    }
    if (next_ != nullptr) next_->prev_ = prev_;
    prev_ = next_ = nullptr;
  }
  name_.reset();
}

void remove_watched_files(int (*remove)(const char* name)) {
  for (const RemovedOnEndingSignal* w = first_watched; w != nullptr; w = w->next_) {
    remove(w->name_.get());
  }
}

}  // namespace suite
