// SPDX-License-Identifier: MIT
// The compiled pairs of a substitutions file's pass from its first byte,
// kept as the first text's run compiles them, so that the runs of later
// texts (and the later passes after a rewind) take them from here instead
// of compiling the file again. What getsub makes of a pair depends on the
// bytes it reads alone: the compiler's eof, which every pass from the top
// begins without, and its line count, which only advances (by the lines
// kept with the pair) and only names lines in messages. A pair whose
// compile fails is never kept, so its message comes from the file, read
// from the place after the pair before it.
//
// The store is of fixed size; the pairs beyond it are compiled from the
// file as before. Its owner says when the source starts again from its
// first byte (start_pass) and when the bytes the source reads may no
// longer be those kept (forget).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "engine/pair.h"

namespace engine {

struct RunState;

class PairCache {
 public:
  static constexpr int32_t kPairs = 4096;
  static constexpr std::size_t kBytes = std::size_t{4} << 20;

  // The source is at its first byte: the next pair is the pass's first.
  void start_pass() {
    cursor_ = 0;
    file_at_ = 0;
  }
  // Drops every kept pair.
  void forget() {
    filled_ = 0;
    used_ = 0;
    full_ = false;
  }

  // The next pair of the source of channel sbchan (above 0): the kept
  // one, or getsub's, which is kept when there is room.
  void next(RunState& run, int32_t sbchan, std::string_view sbname, CompiledPair& pair);

  int32_t kept() const { return filled_; }
  // The calls that compiled from the file.
  int64_t compiled() const { return compiled_; }

 private:
  struct Entry {
    int32_t orgmax;
    int32_t trnmax;
    int32_t org_positions;
    int32_t trn_chars;  // -1: the pair has no substitution line
    int32_t lines;      // the lines the pair took
    int32_t skipped;    // the empty lines before its original
    bool eof;           // the compiler's eof after it
    std::size_t at;     // its bytes in bytes_: orgstr, orgmod, trnstr
    std::fpos_t after;  // the source's place after it
  };

  void keep(const CompiledPair& pair, int32_t org_positions, int32_t trn_chars, int32_t lines,
            int32_t skipped, bool eof, std::FILE* file);

  std::array<Entry, kPairs> entries_;
  std::array<uint8_t, kBytes> bytes_;
  int32_t filled_ = 0;    // entries_[0..filled_) are the pass's first pairs
  std::size_t used_ = 0;  // of bytes_
  bool full_ = false;     // no more pairs are kept
  int32_t cursor_ = -1;   // the pass's next pair; -1: not known
  int32_t file_at_ = 0;   // the pair the source's place is before
  int64_t compiled_ = 0;
};

}  // namespace engine
