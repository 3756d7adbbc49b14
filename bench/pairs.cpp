// SPDX-License-Identifier: MIT
// bench_pairs: where a workload's time goes, pair by pair.
//
//   bench_pairs subs text [rounds]
//
// Applies the substitutions file to the text as retext does, rounds times
// (default 20), timing each call of the driver, and prints for every pair
// the shortest of its times in microseconds, what it found and changed,
// and the first line of its original as the file writes it; then the sum
// of the shortest times. Pairs are numbered as they are read, so that two
// builds can be compared line by line.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/channels.h"
#include "common/map_in.h"
#include "common/program_exit.h"
#include "engine/apply_source.h"
#include "engine/io.h"
#include "engine/run_state.h"
#include "programs/retext/store.h"

namespace {

constexpr int32_t kSubsChannel = 1;
constexpr int32_t kInChannel = 2;
constexpr int32_t kMaxPairs = 100000;

// retext's stores.
using retext::RetextStore;
RetextStore store;
retext::TextStoreFirstUse text_stores;
retext::TextStore& texts = *text_stores.get();

struct PairTime {
  double best_us = 1e30;
  int32_t found = 0;
  int32_t changed = 0;
};

std::vector<PairTime> times(kMaxPairs);

double now_us() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// One run over the whole file; returns the number of pairs applied. The
// engine's state is the same object in every round, so that its tables
// are as warm as in one run of retext.
int run(engine::RunState& state, const char* subs, const char* text_name) {
  // Each round is a new run that reads the file from its start.
  state.new_run();
  engine::TextBuffers text{RetextStore::bufsiz, 0, texts.bufstr, 0, texts.bufst2, 0};
  engine::readfu(state.channels, text_name, kInChannel, RetextStore::bufsiz, text.lenstr,
                 text.bufstr);
  engine::openru(state.channels, subs, kSubsChannel);
  engine::CompiledPair pair{RetextStore::orgsiz, 0, store.orgstr, store.orgmod,
                            RetextStore::trnsiz, 0, store.trnstr};
  engine::Memory mem{RetextStore::memsiz, -1, store.memstr};
  int n = 0;
  int32_t pfound = 0;
  int32_t pchang = 0;
  // Each pair's time runs from the end of the one before.
  double t0 = now_us();
  engine::apply_source(state, {kSubsChannel, subs, {}}, 0, pair, mem, text, pfound, pchang, [&] {
    const double t1 = now_us();
    PairTime& p = times[static_cast<size_t>(n++)];
    p.best_us = std::min(p.best_us, t1 - t0);
    p.found = pfound;
    p.changed = pchang;
    t0 = now_us();
    return n < kMaxPairs;
  });
  state.channels.close(kSubsChannel);
  return n;
}

// The first line of each pair's original: every other non-comment line
// of the file is good enough for reading the table.
std::vector<std::string> originals(const char* subs) {
  std::vector<std::string> lines;
  FILE* f = std::fopen(subs, "rb");
  if (f == nullptr) return lines;
  char line[256];
  bool original = true;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (original) lines.push_back(s.substr(0, 50));
    original = !original;
  }
  std::fclose(f);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::printf("Usage: bench_pairs subs text [rounds]\n");
    return 1;
  }
  const int rounds = argc == 4 ? std::max(1, std::atoi(argv[3])) : 20;
  // As retext does, so that the first round's times are a real run's.
  suite::map_in(&texts, text_stores.bytes());
  int n = 0;
  suite::Channels channels;
  engine::RunState state(channels);
  try {
    for (int r = 0; r < rounds; ++r) n = run(state, argv[1], argv[2]);
  } catch (const suite::ProgramExit& e) {
    return e.code;
  }
  const std::vector<std::string> org = originals(argv[1]);
  double total = 0;
  std::printf("%5s %10s %8s %8s  %s\n", "pair", "best us", "found", "changed", "original");
  for (int k = 0; k < n; ++k) {
    const PairTime& p = times[static_cast<size_t>(k)];
    total += p.best_us;
    std::printf("%5d %10.1f %8d %8d  %s\n", k + 1, p.best_us, p.found, p.changed,
                k < static_cast<int>(org.size()) ? org[static_cast<size_t>(k)].c_str() : "");
  }
  std::printf("total %.1f us for %d pairs (best of %d rounds each)\n", total, n, rounds);
  return 0;
}
