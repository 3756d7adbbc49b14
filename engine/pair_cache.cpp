// SPDX-License-Identifier: MIT
#include "engine/pair_cache.h"

#include <algorithm>

#include "engine/fatal.h"
#include "engine/getsub.h"
#include "engine/run_state.h"

namespace engine {

// Hands out the pass's pairs in order, replaying a stored one while cursor_ is below filled_ and
// otherwise compiling through getsub and passing the result to keep, which appends it. Replay
// moves cursor_ but not the file, so file_at_ lags behind and a seek has to come before the next
// compile. Once cursor_ is -1, pairs come straight from getsub until start_pass.
void PairCache::next(RunState& run, int32_t sbchan, std::string_view sbname, CompiledPair& pair) {
  GetsubState& state = run.getsub_state;
  if (cursor_ == 0 && state.eof) cursor_ = -1;  // not the top of a pass
  if (cursor_ >= 0 && cursor_ < filled_) {
    const Entry& e = entries_[static_cast<std::size_t>(cursor_)];
    const uint8_t* from = bytes_.data() + e.at;
    const auto org = static_cast<std::size_t>(e.org_positions);
    std::copy(from, from + org, pair.orgstr);
    std::copy(from + org, from + 2 * org, pair.orgmod);
    pair.orgmax = e.orgmax;
    if (e.trn_chars >= 0) {
      std::copy(from + 2 * org, from + 2 * org + static_cast<std::size_t>(e.trn_chars),
                pair.trnstr);
      pair.trnmax = e.trnmax;
    }
    state.pair_line = state.linect + e.skipped;
    state.linect += e.lines;
    state.eof = e.eof;
    ++cursor_;
    return;
  }
  std::FILE* file = sbchan > 0 ? run.channels.file(sbchan) : nullptr;
  if (cursor_ < 0 || file == nullptr) {
    getsub(run, sbchan, sbname, pair);
    return;
  }
  // The pass's next pair is the first one not kept: the source goes on
  // from the place after the last pair taken from here.
  if (file_at_ != cursor_ && !state.eof) {
    // After replaying three pairs, cursor_ is 3 and entries_[2].after is the place to resume; at 0
    // there is no earlier entry to ask.
    const int failed =
        cursor_ == 0 ? std::fseek(file, 0, SEEK_SET)
                     : std::fsetpos(file, &entries_[static_cast<std::size_t>(cursor_ - 1)].after);
    if (failed != 0) fatal2("Disk error reading file ", sbname);
  }
  const int32_t line = state.linect;
  GetsubExtent extent;
  ++compiled_;
  getsub(run, sbchan, sbname, pair, &extent);
  keep(pair, extent.org_positions, extent.trn_chars, state.linect - line, state.pair_line - line,
       state.eof, file);
}

void PairCache::keep(const CompiledPair& pair, int32_t org_positions, int32_t trn_chars,
                     int32_t lines, int32_t skipped, bool eof, std::FILE* file) {
  const auto org = static_cast<std::size_t>(org_positions);
  // The entry still holds -1, which tells a replay to leave trnstr and trnmax alone.
  const std::size_t trn = trn_chars > 0 ? static_cast<std::size_t>(trn_chars) : 0;
  const std::size_t size = 2 * org + trn;
  Entry e{pair.orgmax, pair.trnmax, org_positions, trn_chars, lines, skipped, eof, used_, {}};
  // Subtracting from kBytes cannot wrap, as used_ never exceeds it.
  if (full_ || filled_ >= kPairs || size > kBytes - used_ || std::fgetpos(file, &e.after) != 0) {
    // Stays set until forget, so a smaller later pair cannot leave a gap in the entries.
    full_ = true;
    cursor_ = -1;  // the source goes on from here, pair after pair
    return;
  }
  uint8_t* to = bytes_.data() + used_;
  std::copy(pair.orgstr, pair.orgstr + org, to);
  std::copy(pair.orgmod, pair.orgmod + org, to + org);
  std::copy(pair.trnstr, pair.trnstr + trn, to + 2 * org);
  used_ += size;
  entries_[static_cast<std::size_t>(filled_)] = e;
  ++filled_;
  ++cursor_;
  file_at_ = cursor_;
}

}  // namespace engine
