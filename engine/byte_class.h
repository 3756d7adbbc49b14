// SPDX-License-Identifier: MIT
// A set of byte values as 256 bits: the byte set of one element of an
// original, built once per pair and tested once per text byte.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace engine {

// A set of byte values, one bit each. Like a plain array it starts empty
// only when value-initialised (ByteClass set{}), so that the matcher's
// large table of classes costs no memory until it is used.
class ByteClass {
 public:
  bool has(uint8_t c) const { return (bits_[c >> 6] >> (c & 63)) & 1; }
  void add(int c) { bits_[c >> 6] |= uint64_t{1} << (c & 63); }
  void add_range(int first, int last) {
    for (int c = first; c <= last; ++c) add(c);
  }
  void invert() {
    for (uint64_t& word : bits_) word = ~word;
  }
  void clear() { bits_ = {}; }
  void merge(const ByteClass& other) {
    for (int w = 0; w < 4; ++w) bits_[w] |= other.bits_[w];
  }
  void remove(const ByteClass& other) {
    for (int w = 0; w < 4; ++w) bits_[w] &= ~other.bits_[w];
  }
  bool operator==(const ByteClass& other) const { return bits_ == other.bits_; }
  // Members w * 64 to w * 64 + 63, one bit each.
  uint64_t word(int w) const { return bits_[w]; }
  int count() const {
    int n = 0;
    for (uint64_t word : bits_) n += std::popcount(word);
    return n;
  }
  // The smallest member; only for a class with at least one.
  int first() const {
    for (int w = 0; w < 4; ++w) {
      if (bits_[w] != 0) return w * 64 + std::countr_zero(bits_[w]);
    }
    return -1;
  }
  // Calls f with each member, smallest first.
  template <typename F>
  void for_each(F f) const {
    for (int w = 0; w < 4; ++w) {
      for (uint64_t word = bits_[w]; word != 0; word &= word - 1) {
        f(w * 64 + std::countr_zero(word));
      }
    }
  }

 private:
  std::array<uint64_t, 4> bits_;
};

}  // namespace engine
