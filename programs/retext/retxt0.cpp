// SPDX-License-Identifier: MIT
#include "programs/retext/retxt0.h"

#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/channels.h"
#include "common/first_use.h"
#include "common/map_in.h"
#include "common/output.h"
#include "common/program_exit.h"
#include "common/replace_file.h"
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
void add_line(std::string& out, const char* label, int64_t value) {
  char line[64];
  std::snprintf(line, sizeof line, "%s%10lld\n", label, static_cast<long long>(value));
  out += line;
}

// The run's file channels, the stores and the engine's state, taken at
// the start of the run and kept for all of its texts; the channels outlive
// the rest and close what is still open on every way out.
class Retext {
 public:
  Retext(std::string_view sbname, int32_t mode, const Watch& watch)
      : sbname_(sbname), mode_(mode), max_rewinds_(watch.max_rewinds) {
    texts_ = &take(text_stores_);
    store_ = &take(stores_);
    run_ = &take(run_state_, channels_);
    run_->observer = watch.observer;
    engine::inibuf(run_->ciobuf);
    suite::map_in(texts_, text_stores_.bytes());
  }

  // Opens the substitutions file; a later text reads it again from its
  // first byte (start_again).
  void open_source() {
    engine::openru(channels_, sbname_, kSubsChannel);
    if (cache_ != nullptr) cache_->start_pass();
  }
  // Keeps the compiled pairs of the first text's passes for the texts
  // after it: every text reads the same bytes of the substitutions file,
  // from the channel opened at the start or by the last rewind.
  void keep_pairs() {
    cache_ = pair_caches_.get();  // none: every text compiles its pairs
    run_->pair_cache = cache_;
  }
  // Files have been put in place: one of them may be the substitutions
  // file, whose name then holds other bytes than the open channel.
  void files_replaced() { replaced_ = true; }
  // A file has been written through in place: it may be the open
  // substitutions file itself, whose bytes are then no longer those kept.
  void written_through() {
    if (cache_ != nullptr) cache_->forget();
  }
  // Closes it once no text is left to read it, before the last files are
  // put in place: the substitutions file may be one of them, and Windows
  // replaces no file that is open.
  void close_source() { engine::closu(channels_, kSubsChannel, sbname_); }

  // Reads the named text whole, as the current text of a run of its own.
  void read(std::string_view inname) {
    if (read_before_) {
      run_->new_run();
      std::rewind(channels_.file(kSubsChannel));  // open: every error ends the run
      if (cache_ != nullptr) cache_->start_pass();
    }
    read_before_ = true;
    text_ = {RetextStore::bufsiz, 0, texts_->bufstr, 0, texts_->bufst2, 0};
    engine::readfu(channels_, inname, kInChannel, RetextStore::bufsiz, text_.lenstr, text_.bufstr);
  }

  // Applies the substitutions file to the text read last, as a run of its
  // own: its totals, rewinds and stop tests are the text's alone.
  void apply() {
    engine::CompiledPair pair{RetextStore::orgsiz, 0, store_->orgstr, store_->orgmod,
                              RetextStore::trnsiz, 0, store_->trnstr};
    engine::Memory mem{RetextStore::memsiz, -1, store_->memstr};
    int32_t pfound = 0;
    int32_t pchang = 0;
    // At a rewind the pair compiler reads the file again from its first
    // byte, unless the run ends there.
    int32_t rewinds = 0;
    auto reopen = [&] {
      if (max_rewinds_ > 0 && ++rewinds >= max_rewinds_) return false;
      if (!channels_.close(kSubsChannel)) {
        engine::fatal("Unable to close the substitution file?!");
      }
      engine::openru(channels_, sbname_, kSubsChannel);
      if (cache_ != nullptr) {
        // Opened again by name: the bytes kept are those of the file
        // opened before, which a replaced file may no longer be.
        if (replaced_) cache_->forget();
        cache_->start_pass();
      }
      replaced_ = false;
      return true;
    };
    const engine::Source source{kSubsChannel, sbname_, reopen};
    const int32_t verbos = mode_ == kReport ? 1 : 0;
    const engine::SourceRun ran =
        engine::apply_source(*run_, source, verbos, pair, mem, text_, pfound, pchang);
    // A pass that ends with the state it began with would be read again
    // and again for ever: its rewind ends the run as a stop test would.
    if (ran.end == engine::SourceEnd::kRepeats) {
      suite::write_out("\a** Rewind stopped: every further pass would repeat this one in file " +
                       suite::shown_text(sbname_) + ", line " + std::to_string(ran.rewind_line) +
                       ".\n");
    }
  }

  bool changed() const { return run_->cmpair.totchg > 0; }

  // Writes the text, when something changed, under outname.
  void write(std::string_view outname) {
    if (!changed()) return;
    engine::writfu(channels_, outname, static_cast<int32_t>(outname.size()), kOutChannel,
                   RetextStore::bufsiz, text_.current_len(), text_.current());
  }

  // Adds the text, when something changed, to the batch that replaces
  // the files of an in-place run together.
  void stage(suite::ReplaceBatch& batch, std::string_view name) {
    if (!changed()) return;
    const std::string path(name);
    const std::string_view content(reinterpret_cast<const char*>(text_.current()),
                                   static_cast<size_t>(text_.current_len()));
    switch (batch.add(path, content)) {
      case suite::ReplaceResult::kDone:
        return;
      case suite::ReplaceResult::kCannotCreate:
        engine::fatal2("Unable to open file ", path);
      case suite::ReplaceResult::kWriteFailed:
        engine::fatal2("Error writing to file ", path);
    }
  }

  suite::Channels& channels() { return channels_; }

  // The text's summary, when the mode asks for one.
  void summarise() const {
    if (mode_ == kSilent) return;
    const engine::Cmpair& c = run_->cmpair;
    suite::write_out(summary_text(c.totfnd, c.totchg, c.totfal, c.totunc));
  }

  const engine::Cmpair& totals() const { return run_->cmpair; }

 private:
  std::string_view sbname_;
  int32_t mode_;
  int32_t max_rewinds_;
  suite::Channels channels_;
  TextStoreFirstUse text_stores_;
  suite::FirstUse<RetextStore> stores_;
  suite::FirstUse<engine::RunState> run_state_;
  TextStore* texts_ = nullptr;
  RetextStore* store_ = nullptr;
  engine::RunState* run_ = nullptr;
  suite::FirstUse<engine::PairCache> pair_caches_;
  engine::PairCache* cache_ = nullptr;
  bool replaced_ = false;  // files put in place since the source was opened
  engine::TextBuffers text_{};
  bool read_before_ = false;  // a later text starts the source again
};

}  // namespace

std::string summary_text(int64_t totfnd, int64_t totchg, int64_t totfal, int64_t totunc) {
  std::string out;
  add_line(out, "retext: Total strings found:  ", totfnd);
  add_line(out, "        Total strings changed:", totchg);
  add_line(out, "        String find failures: ", totfal);
  add_line(out, "        Unchanged strings:    ", totunc);
  return out;
}

void retxt0(std::string_view sbname, std::string_view inname, std::string_view outname,
            int32_t mode, const Watch& watch) {
  Retext run(sbname, mode, watch);
  run.read(inname);
  run.open_source();
  run.apply();
  run.write(outname);
  run.summarise();
}

void retxtn(std::string_view sbname, std::span<const std::string_view> names, int32_t mode,
            const Watch& watch) {
  Retext run(sbname, mode, watch);
  int64_t found = 0;
  int64_t changed = 0;
  int64_t failures = 0;
  int64_t unchanged = 0;
  int64_t files_changed = 0;
  // The changed files wait in the batch, their temporary files written,
  // and are put in place together when it is full and after the last
  // file; the files before settled are put in place when they changed.
  suite::ReplaceBatch batch(run.channels(), kOutChannel);
  std::vector<std::size_t> batched;  // the place in names of each file in the batch
  std::size_t settled = 0;
  std::string stopped;  // the file an error stops at
  auto put_in_place = [&](std::size_t upto) {
    if (batch.size() > 0) run.files_replaced();
    const suite::ReplaceBatch::Outcome done = batch.put_in_place();
    if (done.result != suite::ReplaceResult::kDone) {
      if (done.replaced > 0) settled = batched[done.replaced - 1] + 1;
      stopped = done.failed;
      engine::fatal2("Error writing to file ", done.failed);
    }
    batched.clear();
    settled = upto;
  };
  run.keep_pairs();
  run.open_source();
  try {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string_view name = names[i];
      stopped = name;
      // A file named again is read once its first run has replaced it.
      for (const std::size_t b : batched) {
        if (names[b] == name) {
          put_in_place(i);
          break;
        }
      }
      if (mode != kSilent) suite::write_out(suite::shown_text(name) + ":\n");
      run.read(name);
      run.apply();
      const std::size_t before = batch.size();
      run.stage(batch, name);
      if (batch.size() > before) {
        batched.push_back(i);
      } else if (run.changed()) {
        run.written_through();
      }
      run.summarise();
      const engine::Cmpair& c = run.totals();
      found += c.totfnd;
      changed += c.totchg;
      failures += c.totfal;
      unchanged += c.totunc;
      if (run.changed()) ++files_changed;
      if (batch.full()) put_in_place(i + 1);
    }
    run.close_source();
    put_in_place(names.size());
  } catch (const suite::ProgramExit&) {
    // The message has been written; this line tells where the run
    // stopped and what it leaves.
    batch.discard();
    suite::write_out("retext: stopped at " + suite::shown_text(stopped) +
                     (settled == 0 ? std::string(": no file has been replaced.\n")
                                   : ": only the first " + std::to_string(settled) +
                                         " files have been put in place.\n"));
    throw;
  }
  if (mode != kSilent) {
    suite::write_out("All " + std::to_string(names.size()) + " files, " +
                     std::to_string(files_changed) + " changed:\n");
    suite::write_out(summary_text(found, changed, failures, unchanged));
  }
}

}  // namespace retext
