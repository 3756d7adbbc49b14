// SPDX-License-Identifier: MIT
// Large fixed stores taken from the heap when they are first used, once,
// and kept for the rest of the run, instead of lying in the program's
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

namespace suite {

template <typename T, std::size_t Alignment = alignof(T)>
class FirstUse {
 public:
  FirstUse() = default;
  FirstUse(const FirstUse&) = delete;
  FirstUse& operator=(const FirstUse&) = delete;

  // The bytes taken for the store: its size in whole multiples of the
  // alignment.
  static constexpr std::size_t bytes() {
    return (sizeof(T) + Alignment - 1) / Alignment * Alignment;
  }

  // The store, taken now on its first use; nullptr when there is not
  // enough memory for it (a later call tries again). Its members are
  // default-initialised: the bytes of its arrays are for their users to
  // set.
  T* get() {
    if (store_ == nullptr) {
      void* room = ::operator new(bytes(), std::align_val_t(Alignment), std::nothrow);
      if (room != nullptr) store_ = new (room) T;
    }
    return store_;
  }

 private:
  T* store_ = nullptr;  // never given back: it serves the whole run
};

}  // namespace suite
