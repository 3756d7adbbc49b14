// SPDX-License-Identifier: MIT
// Test support for the engine: the arrays of one compiled pair, and a pair
// compiled from its written form, as a program that feeds the engine from
// memory compiles it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/channels.h"
#include "common/program_exit.h"
#include "engine/getsub.h"
#include "engine/intio.h"
#include "engine/pair.h"
#include "engine/run_state.h"
#include "tests/support/captured_stdout.h"

namespace testsupport {

// Owns the arrays of one compiled pair, which pair points into (a test
// that puts a new array in place points pair at it). Every byte starts as
// kUnset and both lengths as kUntouched, so that what the compiler did not
// write shows.
struct PairStore {
  static constexpr uint8_t kUnset = 0xEE;
  static constexpr int32_t kUntouched = 777;

  explicit PairStore(int32_t orgsiz = 256, int32_t trnsiz = 256)
      : org(static_cast<size_t>(orgsiz), kUnset),
        mod(static_cast<size_t>(orgsiz), kUnset),
        trn(static_cast<size_t>(trnsiz), kUnset),
        pair{orgsiz, kUntouched, org.data(), mod.data(), trnsiz, kUntouched, trn.data()} {}
  PairStore(const PairStore&) = delete;
  PairStore& operator=(const PairStore&) = delete;

  // The first n bytes of each array.
  std::string org_text(size_t n) const { return std::string(org.begin(), org.begin() + n); }
  std::string mod_text(size_t n) const { return std::string(mod.begin(), mod.begin() + n); }
  std::string trn_text(size_t n) const { return std::string(trn.begin(), trn.begin() + n); }

  std::vector<uint8_t> org;
  std::vector<uint8_t> mod;
  std::vector<uint8_t> trn;
  engine::CompiledPair pair;
};

// Compiles the written pair into the store; false when the compiler ends
// the program (its message is dropped) or finds no original that fits.
// A test that holds a capture open across many pairs hands it in, and
// the message is dropped from it.
inline bool compile_pair(PairStore& store, const std::string& original,
                         const std::string& substitution,
                         testsupport::CapturedStdout* open = nullptr) {
  const auto bytes = [](const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
  };
  std::optional<testsupport::CapturedStdout> quiet;
  if (open == nullptr) quiet.emplace();
  const bool compiled = [&] {
    try {
      suite::Channels channels;  // none opened: the source is the internal buffer
      engine::RunState run(channels);
      engine::setbuf(run.ciobuf, bytes(original), static_cast<int32_t>(original.size()),
                     bytes(substitution), static_cast<int32_t>(substitution.size()));
      engine::getsub(run, 0, "sys_fil", store.pair);
    } catch (const suite::ProgramExit&) {
      return false;
    }
    return true;
  }();
  if (open != nullptr) open->taken();
  return compiled && store.pair.orgmax > 0 && store.pair.orgmax <= store.pair.orgsiz;
}

}  // namespace testsupport
