// SPDX-License-Identifier: MIT
#include "programs/picswap/trnit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "programs/picswap/picswap.h"
#include "tests/support/captured_stdout.h"

namespace picswap {
namespace {

// The two page buffers of picswap's size with the current text, as the
// page rewriter hands them over, and trnit's stores for one run.
class TrnitTest : public ::testing::Test {
 protected:
  void load(const std::string& text) {
    std::copy(text.begin(), text.end(), bufstr_.begin());
    text_ = {
        kPageCapacity, static_cast<int32_t>(text.size()), bufstr_.data(), 0, bufst2_.data(), 0};
  }

  // Applies the pair; returns what trnit wrote to standard output, with
  // exit_code_ set when it ended the run.
  std::string apply(const std::string& org, const std::string& trn) {
    testsupport::CapturedStdout capture;
    exit_code_ = -1;
    try {
      trnit(*store_, org, trn, text_, pfound_, pchang_);
    } catch (const suite::ProgramExit& e) {
      exit_code_ = e.code;
    }
    return capture.text();
  }

  std::string current() const {
    return std::string(text_.current(), text_.current() + text_.current_len());
  }

  suite::Channels channels_;  // none opened: trnit reads the internal buffer
  std::unique_ptr<TrnitStore> store_ = std::make_unique<TrnitStore>(channels_);
  std::vector<uint8_t> bufstr_ = std::vector<uint8_t>(kPageCapacity);
  std::vector<uint8_t> bufst2_ = std::vector<uint8_t>(kPageCapacity);
  engine::TextBuffers text_{kPageCapacity, 0, bufstr_.data(), 0, bufst2_.data(), 0};
  int32_t pfound_ = -1;
  int32_t pchang_ = -1;
  int32_t exit_code_ = -1;
};

// The pair picswap builds for img7: only a gif name that follows a line
// feed and ` SRC="` directly is replaced.
TEST_F(TrnitTest, ReplacesOnlyLineFeedSrcOccurrences) {
  load(
      "<P>\n SRC=\"img7.gif\" ALT=\"img7.gif\"\n<IMG SRC=\"img7.gif\">\n ALT=\"x\" "
      "SRC=\"img7.gif\"\n"
      " SRC=\"img17.gif\"\n SRC=\"img7.gif\"");
  EXPECT_EQ(apply("\\J SRC=\"img7.gif\"", "\\J SRC=\"img7.jpg\""), "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(pfound_, 2);
  EXPECT_EQ(pchang_, 2);
  EXPECT_EQ(current(),
            "<P>\n SRC=\"img7.jpg\" ALT=\"img7.gif\"\n<IMG SRC=\"img7.gif\">\n ALT=\"x\" "
            "SRC=\"img7.gif\"\n SRC=\"img17.gif\"\n SRC=\"img7.jpg\"");
}

// Each call works on the buffer curbuf names: a pair that keeps the
// length changes the text there, a longer replacement leaves the new text
// in the other buffer, and curbuf always tells where the current text lies
// (current() reads it).
TEST_F(TrnitTest, CurbufTellsWhereTheTextLies) {
  load("a\n SRC=\"img1.gif\"\n SRC=\"fig2.gif\"\n");
  apply("\\J SRC=\"img1.gif\"", "\\J SRC=\"img1.jpg\"");
  EXPECT_EQ(text_.current(), bufstr_.data());
  EXPECT_EQ(current(), "a\n SRC=\"img1.jpg\"\n SRC=\"fig2.gif\"\n");

  apply("\\J SRC=\"fig2.gif\"", "\\J SRC=\"fig12.jpg\"");
  EXPECT_EQ(text_.current(), bufst2_.data());
  EXPECT_EQ(pchang_, 1);
  EXPECT_EQ(current(), "a\n SRC=\"img1.jpg\"\n SRC=\"fig12.jpg\"\n");

  apply("\\J SRC=\"img9.gif\"", "\\J SRC=\"img9.jpg\"");
  EXPECT_EQ(pfound_, 0);
  EXPECT_EQ(pchang_, 0);
  EXPECT_EQ(text_.current(), bufst2_.data());
  EXPECT_EQ(current(), "a\n SRC=\"img1.jpg\"\n SRC=\"fig12.jpg\"\n");
}

TEST_F(TrnitTest, EngineEndsAreFatalForTheInternalUnit) {
  struct Case {
    std::string org;
    std::string line;
  };
  const Case cases[] = {
      // Both lines empty: the compiler finds no pair at all.
      {"", "\a*** Should be no end of file on internal unit.\n"},
      {"\\r", "\a*** Reopen command not supported for internal unit.\n"},
  };
  for (const Case& c : cases) {
    store_ = std::make_unique<TrnitStore>(channels_);  // a new run
    load("text");
    EXPECT_EQ(apply(c.org, ""), c.line) << c.org;
    EXPECT_EQ(exit_code_, 1) << c.org;
  }
}

}  // namespace
}  // namespace picswap
