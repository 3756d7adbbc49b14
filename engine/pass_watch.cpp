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

constexpr uint64_t kOddA = 0x9E3779B97F4A7C15;
constexpr uint64_t kOddB = 0xC2B2AE3D27D4EB4F;
constexpr uint64_t kOddC = 0x165667B19E3779F9;

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The last step of each hash, so that every bit of its input reaches
// every bit of the result.
uint64_t avalanche(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCD;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53;
  x ^= x >> 33;
  return x;
}

// Two hashes of one stream of words, each mixing every word in with
// multiplications of its own: bytes that agree in one by chance do not
// agree in the other.
struct TwoHashes {
  uint64_t a = kOddC;
  uint64_t b = kOddA;

  void word(uint64_t w) {
    a = (a ^ w) * kOddA;
    a ^= a >> 29;
    b = rotl(b ^ (w * kOddB), 31) * kOddC;
  }
  // The bytes eight at a time, the last few with their count.
  void bytes(const uint8_t* p, int32_t n) {
    const auto count = static_cast<size_t>(n);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
      uint64_t w = 0;
      std::memcpy(&w, p + i, 8);
      word(w);
    }
    uint64_t last = count - i;
    for (size_t k = 0; i + k < count; ++k) last |= uint64_t{p[i + k]} << (8 * (k + 1));
    word(last);
  }
};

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

namespace engine {

PassWatch::Fingerprint PassWatch::fingerprint(const Bytes& bytes, int32_t levnum,
                                              const int32_t* levtop, const int32_t* levsuf,
                                              bool changed_since_stop, int32_t memmax) {
  TwoHashes h;
  h.word(static_cast<uint64_t>(static_cast<uint32_t>(levnum)) << 32 |
         static_cast<uint32_t>(memmax));
  h.word(changed_since_stop ? 1 : 0);
  for (int32_t j = 0; j <= levnum; ++j) {
    h.word(static_cast<uint64_t>(static_cast<uint32_t>(levtop[j])) << 32 |
           static_cast<uint32_t>(j == 0 ? 0 : levsuf[j]));
  }
  h.bytes(bytes.text, bytes.text_len);
  h.bytes(bytes.saved, bytes.saved_len);
  h.bytes(bytes.memory, bytes.memory_len);
  Fingerprint fp{avalanche(h.a), avalanche(h.b)};
  if (fp == Fingerprint{}) fp.a = 1;  // 0 marks an empty slot
  return fp;
}

PassWatch::Fingerprint PassWatch::kept_fingerprint() const {
  const uint8_t* kept = store_.get();
  const int32_t memory_len = std::max(memmax_, 0);
  const uint8_t* saved = kept + text_len_;
  const Bytes b{kept, text_len_, saved, saved_len_, saved + saved_len_, memory_len};
  return fingerprint(b, levnum_, levtop_.data(), levsuf_.data(), changed_since_stop_, memmax_);
}

bool PassWatch::in_table(const Fingerprint& fp, bool add) {
  SeenPasses* seen = seen_.get();
  if (seen == nullptr) fatal_memory(sizeof(SeenPasses));
  constexpr auto kMask = static_cast<uint64_t>(SeenPasses::kSlots - 1);
  for (uint64_t at = fp.a & kMask;; at = (at + 1) & kMask) {
    Fingerprint& slot = seen->slots[at];
    if (slot == fp) return true;
    if (slot == Fingerprint{}) {
      if (add) slot = fp;
      return false;
    }
  }
}

bool PassWatch::seen_before(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem) {
  if (passes_ == 0) {
    // The first rewind of the run: the table starts empty, with the pass
    // that began the run.
    if (SeenPasses* seen = seen_.get(); seen != nullptr) seen->slots.fill(Fingerprint{});
    pass_fp_ = kept_fingerprint();
    in_table(pass_fp_, true);
    passes_ = 1;
  }
  const Fingerprint fp =
      fingerprint(bytes_of(cmpair, text, mem), cmpair.levnum, cmpair.levtop.data(),
                  cmpair.levsuf.data(), cmpair.totchg > cmpair.xmark, mem.memmax);
  // The pass under way did not end as it began (its state was compared
  // itself), so a fingerprint equal to its own tells nothing.
  if (fp == pass_fp_) return false;
  pass_fp_ = fp;
  const int64_t pass = ++passes_;  // the number of the pass to come
  if (in_table(fp, pass <= kRememberedPasses)) return true;
  // The table holds the first passes only; a round that begins later
  // comes back to the latest power-of-two pass within one round once
  // that pass lies in it.
  if (pass > 2 * int64_t{kRememberedPasses} && landmark_ == fp) return true;
  if ((pass & (pass - 1)) == 0) landmark_ = fp;
  return false;
}

}  // namespace engine
