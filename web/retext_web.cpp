// SPDX-License-Identifier: MIT
// The playground's engine: one retext run, as the command
//   retext subs input output [mode]
// makes it, over files of the module's in-memory folder. The script
// around the module (runretext.js) writes "subs" and "input" first and
// reads "output" and "stdout", the run's standard output, afterwards.
// Asked for the pairs, the run also writes "pairs": a JSON array of one
// row a pair applied (its line in the substitutions file, its specials,
// the report's counts, its pass and selection level); asked to show one
// of them, "shown" holds the text that row's occurrences are in and
// "stretches" their places, one "from to changed" line each.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/program_exit.h"
#include "engine/pair_observer.h"
#include "programs/retext/retext_run.h"
#include "programs/retext/retxt0.h"

namespace {

class Rows final : public engine::PairObserver {
 public:
  explicit Rows(int show) : show_(show) {}

  void occurrence(int32_t from, int32_t to, bool changed) override {
    if (rows_ != show_) return;
    stretches_ += std::to_string(from) + ' ' + std::to_string(to) + (changed ? " 1\n" : " 0\n");
  }

  void applied(const engine::PairRecord& pair, const uint8_t* text, int32_t length) override {
    if (rows_ == show_) {
      shown_.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    }
    json_ += rows_ == 0 ? "[" : ",";
    json_ += "{\"line\":" + std::to_string(pair.line) + ",\"original\":\"" + letter(pair.original) +
             "\",\"substitution\":\"" + letter(pair.substitution) +
             "\",\"found\":" + std::to_string(pair.found) +
             ",\"changed\":" + std::to_string(pair.changed) + ",\"pass\":" + std::to_string(pass_) +
             ",\"level\":" + std::to_string(pair.level) + "}";
    ++rows_;
  }

  void rewound() override { ++pass_; }

  // Writes the files, also after a run that ended with an error: its
  // rows up to the error are kept.
  void write() const {
    put("pairs", rows_ == 0 ? std::string("[]") : json_ + "]");
    if (show_ >= 0 && show_ < rows_) {
      put("shown", shown_);
      put("stretches", stretches_);
    }
  }

 private:
  // A special's letter as a JSON string's body; the letters are all
  // plain, and "^" needs no escape.
  static std::string letter(uint8_t c) {
    return c == 0 ? "" : std::string(1, static_cast<char>(c));
  }

  static void put(const char* name, const std::string& bytes) {
    if (std::FILE* f = std::fopen(name, "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }

  int show_;
  int rows_ = 0;
  int pass_ = 1;
  std::string json_;
  std::string shown_;
  std::string stretches_;
};

}  // namespace

// pairs non-zero: the run writes "pairs"; show: the row (from 0) whose
// text and stretches it writes, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int retext_web_run(const char* mode, int pairs, int show) {
  for (const char* name : {"output", "pairs", "shown", "stretches"}) std::remove(name);
  if (std::freopen("stdout", "wb", stdout) == nullptr) return -1;
  char program[] = "retext";
  char subs[] = "subs";
  char input[] = "input";
  char output[] = "output";
  char flag[3] = {};
  std::string_view(mode).copy(flag, sizeof flag - 1);
  char* argv[] = {program, subs, input, output, flag, nullptr};
  const int argc = flag[0] != '\0' ? 5 : 4;
  Rows rows(show);
  const retext::Watch watch{0, pairs != 0 ? &rows : nullptr};
  // The command line is never "--help" nor "--version": no help text.
  const int code = suite::run_main(
      {"retext", 1, ""},
      [&watch](int count, char** args) { return retext::retext_run(count, args, watch); }, argc,
      argv);
  std::fflush(stdout);
  if (pairs != 0) rows.write();
  return code;
}
