// SPDX-License-Identifier: MIT
// Large fixed stores taken from the heap when they are first used, once,
// and kept until their owner ends, instead of lying in the program's
// static storage. A program so starts under any memory limit, and a limit
// too small for a store ends the run with the program's own message
// instead of a crash before the program's first instruction. Only the
// pages that are written are ever mapped in, as with static storage.
#pragma once

// With an alignment, the store starts on a boundary of it and is taken in
// whole multiples of it (bytes()), as a large-page boundary lets the
// store be mapped in at once (common/map_in.h). The alignment is the
// allocation's, not the type's: an object file for Windows cannot hold a
// type aligned to more than 8192 bytes.
#include <cstddef>
#include <new>
#include <utility>

namespace suite {

// Alignment 0: the type's own (a FirstUse may be declared while its type
// is still incomplete).
template <typename T, std::size_t Alignment = 0>
class FirstUse {
 public:
  FirstUse() = default;
  ~FirstUse() {
    if (store_ == nullptr) return;
    store_->~T();
    ::operator delete(store_, std::align_val_t(alignment()));
  }
  FirstUse(const FirstUse&) = delete;
  FirstUse& operator=(const FirstUse&) = delete;

  // The bytes taken for the store: its size in whole multiples of the
  // alignment.
  static constexpr std::size_t bytes() {
    return (sizeof(T) + alignment() - 1) / alignment() * alignment();
  }

  // The store, taken now on its first use; nullptr when there is not
  // enough memory for it (a later call tries again). Its members are
  // default-initialised: the bytes of its arrays are for their users to
  // set. The arguments, if any, go to its constructor on the first use.
  template <typename... Args>
  T* get(Args&&... args) {
    if (store_ == nullptr) {
      void* room = ::operator new(bytes(), std::align_val_t(alignment()), std::nothrow);
      if (room != nullptr) {
        if constexpr (sizeof...(Args) == 0) {
          store_ = new (room) T;
        } else {
          store_ = new (room) T(std::forward<Args>(args)...);
        }
      }
    }
    return store_;
  }

 private:
  static constexpr std::size_t alignment() { return Alignment != 0 ? Alignment : alignof(T); }

  T* store_ = nullptr;
};

}  // namespace suite
