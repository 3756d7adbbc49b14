// SPDX-License-Identifier: MIT
// Fuzz target for the pair compiler, the driver and the matcher. The input
// is a substitutions source and a text: the pairs are read and applied one
// by one through dopair, as retext and picswap do, with small capacities so
// that every limit is within reach of a short input.
//
// Input layout: byte 0 chooses the run (bits 0-1 the source's road,
// bit 2 the per-pair report, bits 3-4 the capacities); the bytes after it
// up to the first "@@@@" are the source, the bytes after that the text.
// Every error exit of the engine is an orderly end of the run; a crash, a
// sanitizer report or a broken invariant of the run state is a fault. An
// observer of the pairs checks what the engine tells it: each occurrence
// inside the text and after the one before, one a pair found (changed
// ones as many as the pair changed) for a pair that replaces, and, where
// the source is read whole, a pair's line one of the source that holds
// bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/channels.h"
#include "common/program_exit.h"
#include "engine/apply_source.h"
#include "engine/intio.h"
#include "engine/pair_observer.h"
#include "engine/run_state.h"
#include "tests/support/captured_stdout.h"

namespace {

constexpr std::string_view kTextMark = "@@@@";

// How the source reaches the compiler.
enum class Road {
  kChannel,     // a file open on a channel, closed and reopened on "\r"
  kPairs,       // one pair at a time through setbuf, as picswap feeds it
  kWholeBuffer  // the whole source in the internal buffer, rewound on "\r"
};

// Bits 0-1 of the options byte; the file road, retext's, comes twice.
constexpr Road kRoads[4] = {Road::kChannel, Road::kChannel, Road::kPairs, Road::kWholeBuffer};

// How often "\r" may start the source again; see kCapacities.
constexpr int kReopens = 3;
constexpr size_t kShortSource = 32;

struct Capacities {
  int32_t bufsiz;
  int32_t orgsiz;
  int32_t trnsiz;
  int32_t memsiz;
  int short_source_reopens;  // how often "\r" may start a short source again
};

// Generous arrays, and tiny ones that put the length and memory limits
// and the level arithmetic within a few bytes. Over the tiny buffers a
// short source may loop long enough to open all 1000 selection levels and
// one more; every other loop stops early to keep runs quick.
constexpr Capacities kCapacities[] = {
    {4096, 512, 512, 512, kReopens},
    {64, 16, 16, 16, 1100},
    {4096, 8, 8, 600, kReopens},
    {32, 512, 512, 8, 1100},
};
constexpr int32_t kSourceChannel = 1;
constexpr std::string_view kSourceName = "fuzz.sub";
constexpr std::string_view kInternalName = "sys_fil";

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

// Exactly sized heap arrays, so that a step past either end is reported.
struct Storage {
  explicit Storage(const Capacities& c)
      : orgstr(c.orgsiz),
        orgmod(c.orgsiz),
        trnstr(c.trnsiz),
        memstr(c.memsiz),
        bufstr(c.bufsiz),
        bufst2(c.bufsiz) {}
  std::vector<uint8_t> orgstr, orgmod, trnstr, memstr, bufstr, bufst2;
};

// The run state that must hold after every call that returned.
void check_state(const engine::Cmpair& cm, const engine::TextBuffers& text,
                 const engine::Memory& mem) {
  if (!text.names_a_buffer()) broken("curbuf");
  if (cm.levnum < 0 || cm.levnum > engine::kMaxLevels) broken("levnum");
  if (cm.levtop[0] != text.bufsiz) broken("levtop(0)");
  for (int32_t j = 1; j <= cm.levnum; ++j) {
    if (cm.levtop[j] < 0 || cm.levtop[j] > cm.levtop[j - 1]) broken("levtop order");
    if (cm.levsuf[j] < cm.levtop[j] + 1 || cm.levsuf[j] > cm.levtop[j - 1] + 1) {
      broken("levsuf");
    }
  }
  const int32_t len = text.current_len();
  if (len < 0 || len > cm.levtop[cm.levnum]) broken("current length");
  if (mem.memmax < -1 || mem.memmax > mem.memsiz) broken("memmax");
}

// Checks what the engine tells an observer of the pairs. lines: the
// source's lines, where the line of a pair names one of them; empty for
// a source fed pair by pair.
class CheckingObserver final : public engine::PairObserver {
 public:
  explicit CheckingObserver(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

  void occurrence(int32_t from, int32_t to, bool changed) override {
    if (from < last_to_ || to < from) broken("occurrences out of order");
    last_to_ = to;
    ++occurrences_;
    if (changed) ++changed_;
  }

  void applied(const engine::PairRecord& pair, const uint8_t* /*text*/, int32_t length) override {
    if (last_to_ > length) broken("an occurrence past the text");
    if (pair.line < 1) broken("a pair's line");
    if (!lines_.empty()) {
      if (static_cast<size_t>(pair.line) > lines_.size()) broken("a pair's line past the source");
      const std::string_view line = lines_[static_cast<size_t>(pair.line) - 1];
      if (line.find_first_not_of('\r') == line.npos) broken("a pair's line without bytes");
    }
    const bool replaces = pair.substitution == 0 ||
                          std::string_view("cfsv^").find(static_cast<char>(pair.substitution)) ==
                              std::string_view::npos;
    if (replaces && (occurrences_ != pair.found || changed_ != pair.changed)) {
      broken("occurrences other than the counts");
    }
    if (!replaces && occurrences_ > 1) broken("more than one occurrence located");
    last_to_ = occurrences_ = changed_ = 0;
  }

  void rewound() override {}

 private:
  std::vector<std::string_view> lines_;
  int32_t last_to_ = 0;
  int32_t occurrences_ = 0;
  int32_t changed_ = 0;
};

std::vector<std::string_view> lines_of(std::string_view source) {
  std::vector<std::string_view> lines;
  while (!source.empty()) {
    const size_t lf = source.find('\n');
    lines.push_back(source.substr(0, lf));
    source = lf == source.npos ? std::string_view() : source.substr(lf + 1);
  }
  return lines;
}

// Reads the source from a file channel; "\r" closes and reopens it.
class ChannelSource {
 public:
  ChannelSource(suite::Channels& channels, std::string_view source)
      : channels_(channels), bytes_(source) {}
  ~ChannelSource() { channels_.close(kSourceChannel); }
  ChannelSource(const ChannelSource&) = delete;
  ChannelSource& operator=(const ChannelSource&) = delete;

  bool open() {
    // A stream over a copy of the bytes: an empty source is a stream that
    // ends at once.
    std::FILE* f = bytes_.empty() ? std::fopen("/dev/null", "rb")
                                  : fmemopen(bytes_.data(), bytes_.size(), "rb");
    return f != nullptr && channels_.attach(kSourceChannel, f, kSourceName);
  }

 private:
  suite::Channels& channels_;
  std::string bytes_;
};

// The engine's state of every input, begun anew for each: the matcher's
// tables stay taken, so that an input costs what a pair of a long run does.
engine::RunState& engine_state() {
  static suite::Channels channels;
  static engine::RunState state(channels);
  return state;
}

struct Run {
  explicit Run(engine::RunState& s) : state(s) {}

  engine::RunState& state;
  engine::CompiledPair pair{};
  engine::Memory mem{};
  engine::TextBuffers text{};
  int32_t verbos = 0;
  int max_reopens = 0;
  bool repeating = false;  // the passes under way must repeat earlier ones

  // The driving loop over the source, checking the state after each pair.
  engine::SourceRun apply(
      int32_t channel, std::string_view name, std::function<bool()> reopen,
      const std::function<bool()>& after_pair = [] { return true; }) {
    int32_t pfound = 0;
    int32_t pchang = 0;
    const engine::SourceRun ran = engine::apply_source(
        state, {channel, name, std::move(reopen)}, verbos, pair, mem, text, pfound, pchang, [&] {
          check_state(state.cmpair, text, mem);
          return after_pair();
        });
    check_state(state.cmpair, text, mem);
    return ran;
  }
};

// Pairs until the end, the reopen limit, or an error exit. "\r" starts
// the source again through reopen(). When the watch finds that the next
// pass would begin as this one or an earlier one began, the passes are
// run on, as retext would not: from that state they must come back to it
// within as many passes as the run made, and the watch must end them
// there.
void apply_all(Run& run, int32_t channel, std::string_view name,
               const std::function<bool()>& reopen) {
  int reopens = 0;
  const engine::SourceRun ran =
      run.apply(channel, name, [&] { return ++reopens <= run.max_reopens && reopen(); });
  if (ran.end != engine::SourceEnd::kRepeats || !reopen()) return;
  run.repeating = true;
  engine::PassWatch began;
  began.start(run.state.cmpair, run.text, run.mem);
  int again_reopens = 0;
  const engine::SourceRun again = run.apply(channel, name, [&] {
    if (++again_reopens > reopens) broken("a round found to repeat did not come back");
    return reopen();
  });
  if (again.end != engine::SourceEnd::kRepeats) broken("a pass found to repeat ended the run");
  if (!began.unchanged(run.state.cmpair, run.text, run.mem)) {
    broken("a round found to repeat ended elsewhere");
  }
}

// One pair per setbuf: the source's lines taken two by two as original
// and substitution, each applied alone as picswap applies its pairs. An
// end or a reopen is an error of the feeding program and ends the run.
void apply_pairs(Run& run, std::string_view source) {
  const std::vector<std::string_view> lines = lines_of(source);
  for (size_t i = 0; i < lines.size(); i += 2) {
    const std::string_view org = lines[i];
    const std::string_view trn = i + 1 < lines.size() ? lines[i + 1] : std::string_view();
    engine::setbuf(run.state.ciobuf, reinterpret_cast<const uint8_t*>(org.data()),
                   static_cast<int32_t>(org.size()), reinterpret_cast<const uint8_t*>(trn.data()),
                   static_cast<int32_t>(trn.size()));
    if (run.apply(0, kInternalName, {}, [] { return false; }).end != engine::SourceEnd::kStopped) {
      return;
    }
  }
}

// The whole source in the internal buffer; "\r" rewinds it.
void apply_whole_buffer(Run& run, std::string_view source) {
  if (source.size() > static_cast<size_t>(engine::kCiobufSize)) return;
  engine::Ciobuf& ciobuf = run.state.ciobuf;
  std::copy(source.begin(), source.end(), ciobuf.ciotxt);
  ciobuf.ciolen = static_cast<int32_t>(source.size());
  ciobuf.ciopos = 0;
  apply_all(run, 0, kInternalName, [&ciobuf] {
    ciobuf.ciopos = 0;
    return true;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t mark = rest.find(kTextMark);
  const std::string_view source = rest.substr(0, mark);
  std::string_view text =
      mark == rest.npos ? std::string_view() : rest.substr(mark + kTextMark.size());

  const Capacities& caps = kCapacities[(options >> 3) & 3];
  Storage store(caps);
  if (text.size() > static_cast<size_t>(caps.bufsiz)) text = text.substr(0, caps.bufsiz);
  std::copy(text.begin(), text.end(), store.bufstr.begin());

  engine::RunState& state = engine_state();
  state.new_run();
  Run run{state};
  run.pair = {caps.orgsiz, 0, store.orgstr.data(), store.orgmod.data(),
              caps.trnsiz, 0, store.trnstr.data()};
  run.mem = {caps.memsiz, -1, store.memstr.data()};
  run.text = {caps.bufsiz,         static_cast<int32_t>(text.size()),
              store.bufstr.data(), 0,
              store.bufst2.data(), 0};
  run.verbos = (options >> 2) & 1;
  run.max_reopens = source.size() <= kShortSource ? caps.short_source_reopens : kReopens;

  const Road road = kRoads[options & 3];
  CheckingObserver observer(road == Road::kPairs ? std::vector<std::string_view>()
                                                 : lines_of(source));
  state.observer = &observer;
  state.channels.close_all();
  {
    testsupport::CapturedStdout capture;
    try {
      switch (road) {
        case Road::kChannel: {
          ChannelSource channel(state.channels, source);
          if (!channel.open()) break;
          apply_all(run, kSourceChannel, kSourceName, [&channel, &state] {
            state.channels.close(kSourceChannel);
            return channel.open();
          });
          break;
        }
        case Road::kPairs:
          apply_pairs(run, source);
          break;
        case Road::kWholeBuffer:
          apply_whole_buffer(run, source);
          break;
      }
    } catch (const suite::ProgramExit& e) {
      if (e.code != 1) broken("error exit code");
      if (run.repeating) broken("a pass found to repeat ended the program");
    }
  }
  state.observer = nullptr;
  state.channels.close_all();
  return 0;
}
