// SPDX-License-Identifier: MIT
// Large fixed stores taken from the heap when they are first used, once,
// and kept until their owner ends, instead of lying in the program's
// static storage. A program so starts under any memory limit, and a limit
// too small for a store ends the run with the program's own message
// instead of a crash before the program's first instruction. Only the
// pages that are written are ever mapped in, as with static storage.
#pragma once

#include <new>

namespace suite {

template <typename T>
class FirstUse {
 public:
  FirstUse() = default;
  ~FirstUse() { delete store_; }
  FirstUse(const FirstUse&) = delete;
  FirstUse& operator=(const FirstUse&) = delete;

  // The store, taken now on its first use; nullptr when there is not
  // enough memory for it (a later call tries again). Its members are
  // default-initialised: the bytes of its arrays are for their users to
  // set.
  T* get() {
    if (store_ == nullptr) store_ = new (std::nothrow) T;
    return store_;
  }

 private:
  T* store_ = nullptr;
};

}  // namespace suite
