// SPDX-License-Identifier: MIT
#include "engine/pass_watch.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/fatal.h"

namespace engine {

PassWatch::Bytes PassWatch::bytes_of(const TextBuffers& text, const Memory& mem) {
  const bool first = text.curbuf == 0;
  const uint8_t* cur = first ? text.bufstr : text.bufst2;
  const int32_t top = cmpair.levtop[cmpair.levnum];
  return {cur,        first ? text.lenstr : text.lenst2,
          cur + top,  text.bufsiz - top,
          mem.memstr, std::max(mem.memmax, 0)};
}

void PassWatch::start(const TextBuffers& text, const Memory& mem) {
  if (store_ == nullptr) {
    // The current text never passes the top of its level, so text and
    // saved text together fit in one buffer.
    room_ = int64_t{text.bufsiz} + mem.memsiz;
    store_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(room_)]);
    if (store_ == nullptr) fatal_memory(static_cast<size_t>(room_));
  }
  const int32_t n = cmpair.levnum;
  levnum_ = n;
  std::copy(cmpair.levtop.begin(), cmpair.levtop.begin() + n + 1, levtop_.begin());
  std::copy(cmpair.levsuf.begin(), cmpair.levsuf.begin() + n + 1, levsuf_.begin());
  changed_since_stop_ = cmpair.totchg > cmpair.xmark;
  memmax_ = mem.memmax;

  const Bytes b = bytes_of(text, mem);
  text_len_ = b.text_len;
  saved_len_ = b.saved_len;
  uint8_t* to = store_.get();
  std::memcpy(to, b.text, static_cast<size_t>(b.text_len));
  to += b.text_len;
  std::memcpy(to, b.saved, static_cast<size_t>(b.saved_len));
  to += b.saved_len;
  std::memcpy(to, b.memory, static_cast<size_t>(b.memory_len));
}

bool PassWatch::unchanged(const TextBuffers& text, const Memory& mem) const {
  const int32_t n = cmpair.levnum;
  if (store_ == nullptr || n != levnum_ || mem.memmax != memmax_ ||
      (cmpair.totchg > cmpair.xmark) != changed_since_stop_ ||
      !std::equal(levtop_.begin(), levtop_.begin() + n + 1, cmpair.levtop.begin()) ||
      !std::equal(levsuf_.begin() + 1, levsuf_.begin() + n + 1, cmpair.levsuf.begin() + 1)) {
    return false;
  }
  const Bytes b = bytes_of(text, mem);
  if (b.text_len != text_len_ || b.saved_len != saved_len_) return false;
  const uint8_t* kept = store_.get();
  return std::memcmp(kept, b.text, static_cast<size_t>(b.text_len)) == 0 &&
         std::memcmp(kept + b.text_len, b.saved, static_cast<size_t>(b.saved_len)) == 0 &&
         std::memcmp(kept + b.text_len + b.saved_len, b.memory,
                     static_cast<size_t>(b.memory_len)) == 0;
}

}  // namespace engine
