// SPDX-License-Identifier: MIT
#include "engine/intio.h"

#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "engine/getchr.h"
#include "tests/support/captured_stdout.h"

namespace engine {
namespace {

// The channels of a run that opens no file: channel 0 is the internal buffer.
const suite::Channels kNoFiles;

// The pointer is borrowed from the string, so it holds only while the string lives. That is enough
// here, because setbuf copies the bytes into ciotxt before it returns.
const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Loads the two texts; returns the fatal line written, or "" when setbuf returned.
std::string load(Ciobuf& ciobuf, const std::string& org, const std::string& trn) {
  testsupport::CapturedStdout capture;
  try {
    // The lengths come from size(), so a text may hold zero bytes.
    setbuf(ciobuf, bytes(org), static_cast<int32_t>(org.size()), bytes(trn),
           static_cast<int32_t>(trn.size()));
  } catch (const suite::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    return capture.text();
  }
  // A call that returns must also have printed nothing.
  EXPECT_EQ(capture.text(), "");
  return "";
}

// Everything getchr hands out on channel 0 until the end.
std::string drain(Ciobuf& ciobuf) {
  std::string out;
  uint8_t byte = 0;
  // Any nonzero result ends the loop, so an error would show up as text that is too short.
  for (int32_t r; (r = getchr(ciobuf, kNoFiles, 0, byte)) == 0;) out += static_cast<char>(byte);
  return out;
}

TEST(IntioTest, GetchrOnChannelZeroReadsBothLinesThenEndForever) {
  Ciobuf ciobuf;
  inibuf(ciobuf);
  // The explicit length 4 keeps the zero byte, at which a plain literal would be cut. The drained
  // text has 4 + 1 + 3 + 1 = 9 bytes.
  ASSERT_EQ(load(ciobuf, std::string("ab\0\xff", 4), "\r\nx"), "");
  EXPECT_EQ(drain(ciobuf), std::string("ab\0\xff\n\r\nx\n", 9));
  uint8_t byte = 'q';
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(getchr(ciobuf, kNoFiles, 0, byte), 1);
    // A negative channel reads the same buffer as channel 0.
    EXPECT_EQ(getchr(ciobuf, kNoFiles, -5, byte), 1);
  }
  EXPECT_EQ(byte, 'q');  // left unchanged at the end
}

TEST(IntioTest, SetbufStartsOverAndEmptyTextsGiveTwoLineEnds) {
  Ciobuf ciobuf;
  inibuf(ciobuf);
  ASSERT_EQ(load(ciobuf, "first", "pair"), "");
  uint8_t byte = 0;
  ASSERT_EQ(getchr(ciobuf, kNoFiles, 0, byte), 0);
  EXPECT_EQ(byte, 'f');
  // One byte of the first pair has been read by now, so this load must set ciopos back to 0 as
  // well as replace the text.
  ASSERT_EQ(load(ciobuf, "", ""), "");
  EXPECT_EQ(drain(ciobuf), "\n\n");
}

// The check is org + trn + 2 against 20000, the 2 being the line feeds. 100 + 19898 + 2 is exactly
// 20000 and fits, while 100 + 19899 + 2 is 20001 and does not.
TEST(IntioTest, TwoLinesMayFillTheWholeBufferButNotOneByteMore) {
  const std::string bell_line = "\a*** Internal I/O buffer size exceeded.\n";
  struct Case {
    size_t org;
    size_t trn;
    bool fits;
  } cases[] = {
      {kCiobufSize - 2, 0, true},  {kCiobufSize - 1, 0, false},    {0, kCiobufSize - 2, true},
      {0, kCiobufSize - 1, false}, {100, kCiobufSize - 102, true}, {100, kCiobufSize - 101, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.org) + "+" + std::to_string(c.trn));
    Ciobuf ciobuf;
    inibuf(ciobuf);
    const std::string org(c.org, 'o');
    const std::string trn(c.trn, 't');
    EXPECT_EQ(load(ciobuf, org, trn), c.fits ? "" : bell_line);
    if (c.fits) {
      EXPECT_EQ(ciobuf.ciolen, kCiobufSize);
      EXPECT_EQ(drain(ciobuf), org + "\n" + trn + "\n");
    }
  }
}

TEST(IntioTest, GetbufAfterInibufReportsEndAtOnce) {
  Ciobuf ciobuf;
  ASSERT_EQ(load(ciobuf, "left", "over"), "");
  // The ten loaded bytes stay in ciotxt, but with ciolen 0 none can be handed out.
  inibuf(ciobuf);
  uint8_t byte = 'z';
  // A start value of neither 0 nor -1 proves that getbuf sets the status itself.
  int32_t status = 5;
  getbuf(ciobuf, byte, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(byte, 'z');
  EXPECT_EQ(getchr(ciobuf, kNoFiles, 0, byte), 1);
}

}  // namespace
}  // namespace engine
