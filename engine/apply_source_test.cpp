// SPDX-License-Identifier: MIT
#include "engine/apply_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/captured_stdout.h"

namespace engine {
namespace {

// One run over a source held whole in the internal buffer, which a reopen
// starts again from its first byte, on a text in buffers of 64 bytes.
struct Loop {
  suite::Channels channels;  // none opened: the source is the internal buffer
  std::unique_ptr<RunState> run = std::make_unique<RunState>(channels);
  std::vector<uint8_t> org = std::vector<uint8_t>(64), mod = org, trn = org, mem = org;
  std::vector<uint8_t> buf1 = std::vector<uint8_t>(64), buf2 = buf1;
  CompiledPair pair{64, 0, org.data(), mod.data(), 64, 0, trn.data()};
  Memory memory{64, -1, mem.data()};
  TextBuffers text{64, 0, buf1.data(), 0, buf2.data(), 0};
  int32_t pfound = -5;
  int32_t pchang = -5;
  int pairs = 0;  // calls of after_pair

  Loop(const std::string& source, const std::string& start) {
    std::memcpy(run->ciobuf.ciotxt, source.data(), source.size());
    run->ciobuf.ciolen = static_cast<int32_t>(source.size());
    std::memcpy(buf1.data(), start.data(), start.size());
    text.lenstr = static_cast<int32_t>(start.size());
  }

  // reopens: how many reopens succeed (-1: the source has no reopen);
  // stop_after: after_pair ends the loop at that pair (0: never).
  SourceRun apply(int reopens, int stop_after) {
    Source source{0, "sys_fil", {}};
    if (reopens >= 0) {
      source.reopen = [this, reopens]() mutable {
        run->ciobuf.ciopos = 0;
        return reopens-- > 0;
      };
    }
    testsupport::CapturedStdout quiet;
    return apply_source(*run, source, 0, pair, memory, text, pfound, pchang,
                        [&] { return ++pairs != stop_after; });
  }

  std::string current() const {
    return std::string(text.current(), text.current() + text.current_len());
  }
};

TEST(ApplySourceTest, EndsAsTheSourceTheCallerOrTheWatchSays) {
  struct Case {
    const char* what;
    std::string source;
    int reopens;
    int stop_after;
    SourceEnd end;
    int32_t rewind_line;
    int pairs;
    std::string text;
  };
  // "a" becomes "b" in the first pass only; "b" -> "c" on line 3 is
  // read once per pass.
  const std::string twice = "a\nb\n\\r\n";
  const Case cases[] = {
      {"the source ends", "a\nb\nb\nc\n", -1, 0, SourceEnd::kEnd, 0, 2, "c"},
      {"a rewind with no reopen", twice, -1, 0, SourceEnd::kRewind, 3, 1, "b"},
      {"the second pass repeats the first", twice, 5, 0, SourceEnd::kRepeats, 3, 2, "b"},
      {"the reopen refuses", twice, 0, 0, SourceEnd::kStopped, 3, 1, "b"},
      {"the caller stops after a pair", "a\nb\nb\nc\n", -1, 1, SourceEnd::kStopped, 0, 1, "b"},
      {"a stop test after a change goes on", "\\x\na\nb\n\\r\n", 5, 0, SourceEnd::kEnd, 4, 4, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loop loop(c.source, "a");
    const SourceRun ran = loop.apply(c.reopens, c.stop_after);
    EXPECT_EQ(ran.end, c.end);
    EXPECT_EQ(ran.rewind_line, c.rewind_line);
    EXPECT_EQ(loop.pairs, c.pairs);
    EXPECT_EQ(loop.current(), c.text);
  }
}

// The loop sets the run up on its first call only: each call after it goes
// on with the totals and the text the one before left, as picswap applies
// its pairs one call each.
TEST(ApplySourceTest, EachCallGoesOnWithTheRun) {
  Loop loop("", "a");
  const std::vector<std::pair<std::string, std::string>> pairs = {{"a", "b"}, {"b", "cc"}};
  for (const auto& [org, trn] : pairs) {
    setbuf(loop.run->ciobuf, reinterpret_cast<const uint8_t*>(org.data()),
           static_cast<int32_t>(org.size()), reinterpret_cast<const uint8_t*>(trn.data()),
           static_cast<int32_t>(trn.size()));
    loop.pairs = 0;
    EXPECT_EQ(loop.apply(-1, 1).end, SourceEnd::kStopped);
    EXPECT_EQ(loop.pfound, 1);
    EXPECT_EQ(loop.pchang, 1);
  }
  EXPECT_EQ(loop.current(), "cc");
  EXPECT_EQ(loop.run->cmpair.totchg, 2);
  EXPECT_EQ(loop.run->cmpair.totfnd, 2);
}

}  // namespace
}  // namespace engine
