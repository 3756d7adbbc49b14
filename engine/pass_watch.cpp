// SPDX-License-Identifier: MIT
#include "engine/pass_watch.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/map_in.h"
#include "engine/fatal.h"

namespace engine {
namespace {

// A copy of at most this many bytes is left to be mapped in as it is
// written.
constexpr size_t kFewPages = 64 * 1024;

}  // namespace

PassWatch::Bytes PassWatch::bytes_of(const Cmpair& cmpair, const TextBuffers& text,
                                     const Memory& mem) {
  const uint8_t* cur = text.current();
  const int32_t top = cmpair.levtop[cmpair.levnum];
  return {cur,        text.current_len(),     cur + top, text.bufsiz - top,
          mem.memstr, std::max(mem.memmax, 0)};
}

void PassWatch::Release::operator()(uint8_t* p) const {
  ::operator delete(p, std::align_val_t(suite::kLargePage));
}

void PassWatch::start(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem) {
  // The current text never passes the top of its level, so text and
  // saved text together fit in one buffer.
  const int64_t needed = int64_t{text.bufsiz} + mem.memsiz;
  // A watch that serves run after run takes more room when a run's
  // buffers need it.
  if (store_ == nullptr || needed > room_) {
    // In whole large pages, so that what a pass uses maps in as one.
    room_ = (needed + suite::kLargePage - 1) / suite::kLargePage * suite::kLargePage;
    store_.reset();
    store_.reset(static_cast<uint8_t*>(::operator new(
        static_cast<size_t>(room_), std::align_val_t(suite::kLargePage), std::nothrow)));
    if (store_ == nullptr) fatal_memory(static_cast<size_t>(room_));
  }
  const int32_t n = cmpair.levnum;
  levnum_ = n;
  std::copy(cmpair.levtop.begin(), cmpair.levtop.begin() + n + 1, levtop_.begin());
  std::copy(cmpair.levsuf.begin(), cmpair.levsuf.begin() + n + 1, levsuf_.begin());
  changed_since_stop_ = cmpair.totchg > cmpair.xmark;
  memmax_ = mem.memmax;

  const Bytes b = bytes_of(cmpair, text, mem);
  text_len_ = b.text_len;
  saved_len_ = b.saved_len;
  uint8_t* to = store_.get();
  // Where each first touch of a page is costly, mapping a large copy in
  // as large pages with one call is far cheaper than a fault for each of
  // its pages; a small one takes its few faults.
  const size_t used = static_cast<size_t>(b.text_len) + b.saved_len + b.memory_len;
  if (used > kFewPages) {
    suite::map_in(to, (used + suite::kLargePage - 1) / suite::kLargePage * suite::kLargePage);
  }
  std::memcpy(to, b.text, static_cast<size_t>(b.text_len));
  to += b.text_len;
  std::memcpy(to, b.saved, static_cast<size_t>(b.saved_len));
  to += b.saved_len;
  std::memcpy(to, b.memory, static_cast<size_t>(b.memory_len));
}

bool PassWatch::unchanged(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem) const {
  const int32_t n = cmpair.levnum;
  if (store_ == nullptr || n != levnum_ || mem.memmax != memmax_ ||
      (cmpair.totchg > cmpair.xmark) != changed_since_stop_ ||
      !std::equal(levtop_.begin(), levtop_.begin() + n + 1, cmpair.levtop.begin()) ||
      !std::equal(levsuf_.begin() + 1, levsuf_.begin() + n + 1, cmpair.levsuf.begin() + 1)) {
    return false;
  }
  const Bytes b = bytes_of(cmpair, text, mem);
  if (b.text_len != text_len_ || b.saved_len != saved_len_) return false;
  const uint8_t* kept = store_.get();
  return std::memcmp(kept, b.text, static_cast<size_t>(b.text_len)) == 0 &&
         std::memcmp(kept + b.text_len, b.saved, static_cast<size_t>(b.saved_len)) == 0 &&
         std::memcmp(kept + b.text_len + b.saved_len, b.memory,
                     static_cast<size_t>(b.memory_len)) == 0;
}

}  // namespace engine
