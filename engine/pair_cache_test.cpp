// SPDX-License-Identifier: MIT
#include "engine/pair_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/channels.h"
#include "common/program_exit.h"
#include "engine/apply_source.h"
#include "engine/io.h"
#include "engine/run_state.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/run.h"

namespace engine {
namespace {

constexpr int32_t kChannel = 1;

// What one text's run left: its report and messages, its text and the
// compiler's line count.
struct TextRun {
  std::string out;
  std::string text;
  int32_t linect;
  bool operator==(const TextRun&) const = default;
  friend void PrintTo(const TextRun& r, std::ostream* os) {
    *os << "out " << testing::PrintToString(r.out) << " text " << testing::PrintToString(r.text)
        << " line " << r.linect;
  }
};

// Runs one substitutions file over the texts in turn with one run state,
// as retext -i does: each text a run of its own, the file started again
// from its first byte, a rewind opening it again by name (at most
// max_rewinds times a text). With a cache, the pairs are kept.
struct Runs {
  std::string name;
  suite::Channels channels;
  std::unique_ptr<RunState> run = std::make_unique<RunState>(channels);
  std::unique_ptr<PairCache> cache;
  std::vector<uint8_t> org = std::vector<uint8_t>(256), mod = org, trn = org, mem = org;
  std::vector<uint8_t> buf1 = std::vector<uint8_t>(4096), buf2 = buf1;

  Runs(const std::string& source_name, const std::string& source, bool keep) : name(source_name) {
    testsupport::write_file(name, source);
    if (keep) {
      cache = std::make_unique<PairCache>();
      run->pair_cache = cache.get();
    }
  }

  std::vector<TextRun> over(const std::vector<std::string>& texts) {
    std::vector<TextRun> runs;
    openru(channels, name, kChannel);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) {
        run->new_run();
        std::rewind(channels.file(kChannel));
      }
      if (cache) cache->start_pass();
      CompiledPair pair{256, 0, org.data(), mod.data(), 256, 0, trn.data()};
      Memory memory{256, -1, mem.data()};
      std::memcpy(buf1.data(), texts[i].data(), texts[i].size());
      TextBuffers text{4096, static_cast<int32_t>(texts[i].size()), buf1.data(), 0, buf2.data(), 0};
      int rewinds = 0;
      const Source source{kChannel, name, [&] {
                            if (++rewinds > 3) return false;
                            closu(channels, kChannel, name);
                            openru(channels, name, kChannel);
                            if (cache) cache->start_pass();
                            return true;
                          }};
      int32_t pfound = 0;
      int32_t pchang = 0;
      testsupport::CapturedStdout capture;
      bool failed = false;
      try {
        apply_source(*run, source, 1, pair, memory, text, pfound, pchang);
      } catch (const suite::ProgramExit&) {
        failed = true;
      }
      runs.push_back({capture.text(),
                      std::string(text.current(), text.current() + text.current_len()),
                      run->getsub_state.linect});
      if (failed) break;
    }
    closu(channels, kChannel, name);
    return runs;
  }
};

// The same reports, messages, texts and line counts with the pairs kept
// as with every pair compiled from the file, for the texts in turn; the
// pairs are compiled from the file in the first text's run alone, unless
// a later text reads further.
TEST(PairCacheTest, KeptPairsRunAsCompiledOnes) {
  struct Case {
    const char* what;
    std::string source;
  };
  const Case cases[] = {
      {"plain pairs", "a\nb\n\nn\nN\\2\n"},
      {"specials and groups", "\\(an\\)\\-\nX\n\\f\n\\x\n\\e12\n"},
      {"selections, case and memory", "\\(b\\)\n\\s\nN\n\\^\n\\d\n\\(x\\)\n\\c\n\\m\n\\m\n"},
      {"raised and control bytes", "\\3a\n\\3b\\A\n"},
      {"a rewind with a stop test", "\\x\nab\nb\n\\r\n"},
      {"a rewind at the end without a line end", "ab\nb\n\\r"},
      {"an error in the first text", "a\nb\n\\(a\nz\n"},
  };
  const std::vector<std::string> texts = {"banana Nab", "xax aab", "ab\\b\r\n"};
  testsupport::TempDir dir;
  const std::string name = dir.file("subs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TextRun> want = Runs(name, c.source, false).over(texts);
    Runs first(name, c.source, true);
    first.over({texts[0]});
    Runs kept(name, c.source, true);
    EXPECT_EQ(kept.over(texts), want);
    EXPECT_GT(kept.cache->compiled(), 0);
    EXPECT_EQ(kept.cache->compiled(), first.cache->compiled());
  }
}

// A later text reads beyond the pairs the first one read: the file goes
// on from the place after the last kept pair, and a fault there names its
// line as without the cache.
TEST(PairCacheTest, ALaterTextReadsOnFromTheLastKeptPair) {
  testsupport::TempDir dir;
  const std::string name = dir.file("subs");
  for (const std::string& tail : {std::string("q\nr\n"), std::string("\\(a\nz\n")}) {
    SCOPED_TRACE(tail);
    // The second stop test ends a text in which "a" is not found.
    const std::string source = "\\x\na\nb\n\\x\n" + tail;
    const std::vector<std::string> texts = {"xyz", "aq", "q"};
    const std::vector<TextRun> want = Runs(name, source, false).over(texts);
    Runs kept(name, source, true);
    EXPECT_EQ(kept.over(texts), want);
    EXPECT_EQ(kept.cache->kept(), tail[0] == 'q' ? 5 : 3);
  }
}

// Beyond the cache's room the pairs are compiled from the file, from the
// place after the last kept pair, in every text's run; an error there
// names its line as without the cache.
TEST(PairCacheTest, PairsBeyondTheRoomComeFromTheFile) {
  std::string source;
  const int32_t pairs = PairCache::kPairs + 3;
  for (int32_t i = 0; i < pairs; ++i) source.append("q").append(std::to_string(i)).append("\nz\n");
  testsupport::TempDir dir;
  const std::string name = dir.file("subs");
  for (const std::string& tail : {std::string("b\nx\n"), std::string("b\n\\q\n")}) {
    SCOPED_TRACE(tail);
    const std::vector<std::string> texts = {"q4097 q1 b", "q0 q4098", "bb"};
    const std::vector<TextRun> want = Runs(name, source + tail, false).over(texts);
    Runs kept(name, source + tail, true);
    EXPECT_EQ(kept.over(texts), want);
    EXPECT_EQ(kept.cache->kept(), PairCache::kPairs);
  }
}

}  // namespace
}  // namespace engine
