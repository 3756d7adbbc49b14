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

PassWatch::State PassWatch::state_of(const Cmpair& cmpair, const TextBuffers& text,
                                     const Memory& mem) {
  const uint8_t* cur = text.current();
  const int32_t top = cmpair.levtop[cmpair.levnum];
  return {cur,
          text.current_len(),
          cur + top,
          text.bufsiz - top,
          mem.memstr,
          std::max(mem.memmax, 0),
          cmpair.levnum,
          cmpair.levtop.data(),
          cmpair.levsuf.data(),
          cmpair.totchg > cmpair.xmark,
          mem.memmax};
}

PassWatch::Fingerprint PassWatch::fingerprint(const State& state) {
  TwoHashes h;
  h.word(static_cast<uint64_t>(static_cast<uint32_t>(state.levnum)) << 32 |
         static_cast<uint32_t>(state.memmax));
  h.word(state.changed_since_stop ? 1 : 0);
  for (int32_t j = 0; j <= state.levnum; ++j) {
    h.word(static_cast<uint64_t>(static_cast<uint32_t>(state.levtop[j])) << 32 |
           static_cast<uint32_t>(j == 0 ? 0 : state.levsuf[j]));
  }
  h.bytes(state.text, state.text_len);
  h.bytes(state.saved, state.saved_len);
  h.bytes(state.memory, state.memory_len);
  return {avalanche(h.a), avalanche(h.b)};
}

namespace {

constexpr int64_t kRecordAlign = 8;

int64_t levels_bytes(int32_t levnum) {
  return 2 * int64_t{levnum + 1} * static_cast<int64_t>(sizeof(int32_t));
}

}  // namespace

int64_t PassWatch::record_bytes(const State& state) {
  const int64_t bytes = int64_t{sizeof(Record)} + levels_bytes(state.levnum) + state.text_len +
                        state.saved_len + state.memory_len;
  return (bytes + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
}

int64_t PassWatch::largest_record(const TextBuffers& text, const Memory& mem) {
  // The current text never passes the top of its level, so text and
  // saved text together fit in one buffer.
  const int64_t bytes =
      int64_t{sizeof(Record)} + levels_bytes(kMaxLevels) + text.bufsiz + mem.memsiz;
  return (bytes + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
}

void PassWatch::write_record(uint8_t* to, const State& state) {
  const Record head{state.levnum,    state.memmax,     state.text_len,
                    state.saved_len, state.memory_len, state.changed_since_stop ? 1 : 0};
  // Where each first touch of a page is costly, mapping a large copy in
  // as large pages with one call is far cheaper than a fault for each of
  // its pages; a small one takes its few faults.
  if (const auto used = static_cast<size_t>(record_bytes(state)); used > kFewPages) {
    suite::map_in(to, used);
  }
  std::memcpy(to, &head, sizeof head);
  to += sizeof head;
  const auto levels = static_cast<size_t>(state.levnum + 1) * sizeof(int32_t);
  std::memcpy(to, state.levtop, levels);
  to += levels;
  const int32_t no_suffix = 0;
  std::memcpy(to, &no_suffix, sizeof no_suffix);
  std::memcpy(to + sizeof no_suffix, state.levsuf + 1, levels - sizeof no_suffix);
  to += levels;
  std::memcpy(to, state.text, static_cast<size_t>(state.text_len));
  to += state.text_len;
  std::memcpy(to, state.saved, static_cast<size_t>(state.saved_len));
  to += state.saved_len;
  std::memcpy(to, state.memory, static_cast<size_t>(state.memory_len));
}

PassWatch::State PassWatch::state_in(const uint8_t* record) {
  Record head{};
  std::memcpy(&head, record, sizeof head);
  // The levels lie on 4-byte boundaries: records begin on 8-byte ones
  // and the head is a whole number of words.
  const auto* levtop = reinterpret_cast<const int32_t*>(record + sizeof head);
  const int32_t* levsuf = levtop + head.levnum + 1;
  const auto* text = reinterpret_cast<const uint8_t*>(levsuf + head.levnum + 1);
  const uint8_t* saved = text + head.text_len;
  return {text,
          head.text_len,
          saved,
          head.saved_len,
          saved + head.saved_len,
          head.memory_len,
          head.levnum,
          levtop,
          levsuf,
          head.changed_since_stop != 0,
          head.memmax};
}

bool PassWatch::same(const State& x, const State& y) {
  const int32_t n = x.levnum;
  return n == y.levnum && x.memmax == y.memmax && x.changed_since_stop == y.changed_since_stop &&
         x.text_len == y.text_len && x.saved_len == y.saved_len && x.memory_len == y.memory_len &&
         std::equal(x.levtop, x.levtop + n + 1, y.levtop) &&
         std::equal(x.levsuf + 1, x.levsuf + n + 1, y.levsuf + 1) &&
         std::memcmp(x.text, y.text, static_cast<size_t>(x.text_len)) == 0 &&
         std::memcmp(x.saved, y.saved, static_cast<size_t>(x.saved_len)) == 0 &&
         std::memcmp(x.memory, y.memory, static_cast<size_t>(x.memory_len)) == 0;
}

void PassWatch::Release::operator()(uint8_t* p) const {
  ::operator delete(p, std::align_val_t(suite::kLargePage));
}

void PassWatch::take(Store& store, int64_t& room, int64_t bytes) {
  // A watch that serves run after run takes more room when a run's
  // buffers need it.
  if (store != nullptr && bytes <= room) return;
  // In whole large pages, so that what a copy uses maps in as one.
  room = (bytes + suite::kLargePage - 1) / suite::kLargePage * suite::kLargePage;
  store.reset();
  store.reset(static_cast<uint8_t*>(::operator new(
      static_cast<size_t>(room), std::align_val_t(suite::kLargePage), std::nothrow)));
  if (store == nullptr) fatal_memory(static_cast<size_t>(room));
}

void PassWatch::start(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem) {
  const State state = state_of(cmpair, text, mem);
  // After the run's first rewind, while the table and the arena have room,
  // the state is written where the arena's next record goes: keeping it
  // at the rewind then takes no copy.
  kept_in_arena_ = passes_ > 0 && kept_states_ < kRememberedPasses &&
                   record_bytes(state) <= landmark_at_ - arena_used_;
  uint8_t* to = nullptr;
  if (kept_in_arena_) {
    to = arena_.get() + arena_used_;
  } else {
    take(store_, room_, largest_record(text, mem));
    to = store_.get();
  }
  write_record(to, state);
  kept_ = to;
}

bool PassWatch::unchanged(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem) const {
  return kept_ != nullptr && same(state_in(kept_), state_of(cmpair, text, mem));
}

bool PassWatch::in_table(const Fingerprint& fp, const State& state) {
  const SeenPasses* seen = seen_.get();
  constexpr auto kMask = static_cast<uint64_t>(SeenPasses::kSlots - 1);
  for (uint64_t at = fp.a & kMask;; at = (at + 1) & kMask) {
    const Slot& slot = seen->slots[at];
    if (slot.record == 0) return false;
    if (slot.fp == fp && same(state_in(arena_.get() + slot.record - 1), state)) return true;
  }
}

void PassWatch::add_to_table(const Fingerprint& fp, int64_t offset) {
  SeenPasses* seen = seen_.get();
  constexpr auto kMask = static_cast<uint64_t>(SeenPasses::kSlots - 1);
  uint64_t at = fp.a & kMask;
  while (seen->slots[at].record != 0) at = (at + 1) & kMask;
  seen->slots[at] = {fp, offset + 1};
  ++kept_states_;
}

bool PassWatch::seen_before(const Cmpair& cmpair, const TextBuffers& text, const Memory& mem) {
  if (passes_ == 0) {
    // The first rewind of the run: the table and the arena start empty,
    // with the pass that began the run, whose state start kept aside.
    SeenPasses* seen = seen_.get();
    if (seen == nullptr) fatal_memory(sizeof(SeenPasses));
    seen->slots.fill(Slot{});
    take(arena_, arena_room_, kArenaBytes + largest_record(text, mem));
    landmark_at_ = arena_room_ - largest_record(text, mem);
    arena_used_ = 0;
    kept_states_ = 0;
    has_landmark_ = false;
    const State first = state_in(kept_);
    pass_fp_ = hash_(first);
    write_record(arena_.get(), first);
    add_to_table(pass_fp_, 0);
    arena_used_ = record_bytes(first);
    passes_ = 1;
  } else if (kept_in_arena_) {
    // The pass under way began with the arena's next record: it is kept.
    add_to_table(pass_fp_, arena_used_);
    arena_used_ += record_bytes(state_in(kept_));
    kept_in_arena_ = false;
  }
  const State state = state_of(cmpair, text, mem);
  const Fingerprint fp = hash_(state);
  if (in_table(fp, state)) return true;
  if (has_landmark_ && fp == landmark_fp_ && same(state_in(arena_.get() + landmark_at_), state)) {
    return true;
  }
  pass_fp_ = fp;
  const int64_t pass = ++passes_;  // the number of the pass to come
  // A round that began past the kept states comes back to the latest
  // power-of-two pass within one round once that pass lies in it.
  if ((pass & (pass - 1)) == 0) {
    write_record(arena_.get() + landmark_at_, state);
    landmark_fp_ = fp;
    has_landmark_ = true;
  }
  return false;
}

}  // namespace engine
