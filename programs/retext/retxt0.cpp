// SPDX-License-Identifier: MIT
#include "programs/retext/retxt0.h"

#include <cstdio>
#include <string>
#include <utility>

#include "common/channels.h"
#include "common/first_use.h"
#include "common/map_in.h"
#include "common/output.h"
#include "common/shown_text.h"
#include "engine/apply_source.h"
#include "engine/fatal.h"
#include "engine/io.h"
#include "engine/run_state.h"
#include "programs/retext/store.h"

namespace retext {
namespace {

constexpr int32_t kSubsChannel = 1;
constexpr int32_t kInChannel = 2;
constexpr int32_t kOutChannel = 3;

template <typename T, std::size_t Alignment, typename... Args>
T& take(suite::FirstUse<T, Alignment>& first_use, Args&&... args) {
  T* store = first_use.get(std::forward<Args>(args)...);
  if (store == nullptr) engine::fatal_memory(sizeof(T));
  return *store;
}

// One summary line: the 30-character label, the number in 10 columns.
void add_line(std::string& out, const char* label, int32_t value) {
  char line[64];
  std::snprintf(line, sizeof line, "%s%10d\n", label, static_cast<int>(value));
  out += line;
}

}  // namespace

std::string summary_text(int32_t totfnd, int32_t totchg, int32_t totfal, int32_t totunc) {
  std::string out;
  add_line(out, "retext: Total strings found:  ", totfnd);
  add_line(out, "        Total strings changed:", totchg);
  add_line(out, "        String find failures: ", totfal);
  add_line(out, "        Unchanged strings:    ", totunc);
  return out;
}

void retxt0(std::string_view sbname, std::string_view inname, std::string_view outname,
            int32_t mode, int32_t max_rewinds) {
  // The run's file channels, the stores and the engine's state, taken at
  // the start of the run; the channels outlive the rest and close what
  // is still open on every way out.
  suite::Channels channels;
  TextStoreFirstUse text_stores;
  suite::FirstUse<RetextStore> stores;
  suite::FirstUse<engine::RunState> run_state;
  TextStore& texts = take(text_stores);
  RetextStore& store = take(stores);
  engine::RunState& run = take(run_state, channels);
  engine::inibuf(run.ciobuf);
  suite::map_in(&texts, text_stores.bytes());

  engine::TextBuffers text{RetextStore::bufsiz, 0, texts.bufstr, 0, texts.bufst2, 0};
  engine::readfu(channels, inname, kInChannel, RetextStore::bufsiz, text.lenstr, text.bufstr);

  engine::openru(channels, sbname, kSubsChannel);

  engine::CompiledPair pair{RetextStore::orgsiz, 0, store.orgstr, store.orgmod,
                            RetextStore::trnsiz, 0, store.trnstr};
  engine::Memory mem{RetextStore::memsiz, -1, store.memstr};
  int32_t pfound = 0;
  int32_t pchang = 0;
  // At a rewind the pair compiler reads the file again from its first
  // byte, unless the run ends there.
  int32_t rewinds = 0;
  auto reopen = [&] {
    if (max_rewinds > 0 && ++rewinds >= max_rewinds) return false;
    if (!channels.close(kSubsChannel)) {
      engine::fatal("Unable to close the substitution file?!");
    }
    engine::openru(channels, sbname, kSubsChannel);
    return true;
  };
  const engine::Source source{kSubsChannel, sbname, reopen};
  const int32_t verbos = mode == kReport ? 1 : 0;
  const engine::SourceRun ran =
      engine::apply_source(run, source, verbos, pair, mem, text, pfound, pchang);
  // A pass that ends with the state it began with would be read again and
  // again for ever: its rewind ends the run as a stop test would.
  if (ran.end == engine::SourceEnd::kRepeats) {
    suite::write_out("\a** Rewind stopped: every further pass would repeat this one in file " +
                     suite::shown_text(sbname) + ", line " + std::to_string(ran.rewind_line) +
                     ".\n");
  }

  if (run.cmpair.totchg > 0) {
    engine::writfu(channels, outname, static_cast<int32_t>(outname.size()), kOutChannel,
                   RetextStore::bufsiz, text.current_len(), text.current());
  }

  if (mode == kSummary || mode == kReport) {
    const engine::Cmpair& c = run.cmpair;
    suite::write_out(summary_text(c.totfnd, c.totchg, c.totfal, c.totunc));
  }
}

}  // namespace retext
