// SPDX-License-Identifier: MIT
#include "engine/io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common/channels.h"
#include "common/program_exit.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/message_lines.h"
#include "tests/support/run.h"

namespace engine {
namespace {

using testsupport::entries;
using testsupport::fatal_line;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

// Result of a call that may end the program, so that a test can compare exit code and message
// after either ending.
struct Outcome {
  int code;          // -1 when the routine returned
  std::string text;  // what it wrote
};

// Only ProgramExit is caught; another exception leaves run and fails the test. The text is taken
// while the capture is still alive.
Outcome run(const std::function<void()>& body) {
  testsupport::CapturedStdout capture;
  try {
    body();
  } catch (const suite::ProgramExit& e) {
    return {e.code, capture.text()};
  }
  return {-1, capture.text()};
}

// The pointer may come from a temporary, as in bytes("x"), because the temporary lives until the
// whole call expression has ended.
const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Every byte value, with CR, LF and CR LF among them.
std::string all_bytes() {
  std::string s;
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s + "\r\n\r\0\n" + std::string(1, '\0');
}

class IoTest : public ::testing::Test {
 protected:
  suite::Channels channels_;  // the test run's file channels
  // A fatal exit can leave a channel open, as when readfu stops on a file that is too big. Closing
  // here releases such streams before dir_ is destroyed.
  void TearDown() override { channels_.close_all(); }

  // Reads the named file with the given capacity into a buffer that has a
  // guard byte behind the capacity.
  Outcome read(const std::string& name, int32_t capacity, int32_t& count, std::string& data) {
    // readfu is told only the capacity, so the extra last byte must still be 0xA5 afterwards. It
    // also gives capacity 0 a valid pointer.
    std::vector<uint8_t> buf(static_cast<size_t>(capacity) + 1, 0xA5);
    // No read can give -7, so a count that was never set stands out.
    count = -7;
    Outcome o = run([&] { readfu(channels_, name, 4, capacity, count, buf.data()); });
    EXPECT_EQ(buf.back(), 0xA5) << "written past the capacity";
    // The data is taken only after a normal return; after a fatal exit the caller's string stays
    // as it was.
    if (o.code == -1) data.assign(reinterpret_cast<const char*>(buf.data()), count);
    return o;
  }

  TempDir dir_;
};

TEST_F(IoTest, ReadfuReadsWholeFilesUpToTheCapacity) {
  struct Case {
    std::string content;
    // Content as long as the capacity, as in "abc" with 3 or "" with 0, makes readfu try for one
    // more byte, which must report the end. The shorter contents skip that step.
    int32_t capacity;
  } cases[] = {{"", 10}, {"", 0}, {"abc", 3}, {all_bytes(), 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.size());
    const std::string name = dir_.file("in.txt");
    write_file(name, c.content);
    int32_t count;
    std::string data;
    Outcome o = read(name, c.capacity, count, data);
    EXPECT_EQ(o.code, -1);
    EXPECT_EQ(o.text, "");
    EXPECT_EQ(count, static_cast<int32_t>(c.content.size()));
    EXPECT_EQ(data, c.content);
    EXPECT_EQ(channels_.file(4), nullptr) << "channel left open";
  }
}

TEST_F(IoTest, ReadfuRefusesOneByteMoreThanTheCapacity) {
  const std::string name = dir_.file("big.txt");
  write_file(name, "abcd");
  int32_t count;
  std::string data;
  // The read fills all 3 places, so readfu asks for another byte, gets 'd' and refuses the file.
  Outcome o = read(name, 3, count, data);
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.text, fatal_line("File is too big to process: " + name));
}

TEST_F(IoTest, OpeningAndReadingFailuresNameTheFile) {
  const std::string missing = dir_.file("missing.txt");
  // A component of 300 characters is longer than common file systems allow, so the existence test
  // itself fails instead of answering that there is no such file.
  const std::string long_component = dir_.file(std::string(300, 'n'));
  int32_t count;
  uint8_t buf[10];
  struct Case {
    std::function<void()> body;
    std::string line;
  } cases[] = {
      {[&] { openru(channels_, missing, 2); }, fatal_line("File not found: " + missing)},
      {[&] { openru(channels_, long_component, 2); },
       fatal_line("Disk error looking for file " + long_component)},
      {[&] { openwu(channels_, long_component, 2); },
       fatal_line("Disk error looking for file " + long_component)},
      {[&] { openwu(channels_, dir_.file("nodir/out.txt"), 2); },
       fatal_line("Unable to open file " + dir_.file("nodir/out.txt"))},
      {[&] { closu(channels_, 9, "never.txt"); }, fatal_line("Disk error closing file never.txt")},
      // A folder opens as a stream but cannot be read.
      {[&] { readfu(channels_, dir_.path(), 2, 10, count, buf); },
       fatal_line("Error reading file " + dir_.path())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Outcome o = run(c.body);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.text, c.line);
  }
}

TEST_F(IoTest, EveryByteSurvivesAReadAndWriteRoundTrip) {
  const std::string in = dir_.file("in.bin");
  const std::string out = dir_.file("out.bin");
  write_file(in, all_bytes());
  int32_t count;
  std::string data;
  ASSERT_EQ(read(in, 1000, count, data).code, -1);
  // The capacity argument is 0 although bytes are written, since writfu ignores it and goes by
  // count alone.
  Outcome o = run(
      [&] { writfu(channels_, out, static_cast<int32_t>(out.size()), 5, 0, count, bytes(data)); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(read_file(out), all_bytes());
  EXPECT_EQ(channels_.file(5), nullptr) << "channel left open";
}

TEST_F(IoTest, WritfuReplacesAnExistingFileAsANewFile) {
  const std::string name = dir_.file("page.html");
  write_file(name, "old content that is longer than the new one");
  // Mode 0600 differs from what a new file gets under a usual umask, so the check below can tell
  // kept permissions from default ones.
  ASSERT_EQ(::chmod(name.c_str(), 0600), 0);
  const std::string fresh = "new";
  Outcome o = run(
      [&] { writfu(channels_, name, static_cast<int32_t>(name.size()), 3, 0, 3, bytes(fresh)); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(read_file(name), fresh);
  // The single entry shows that the replacement left no temporary file behind.
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"page.html"});
  // A new file that keeps the old one's permissions, neither wider nor
  // narrower.
  struct stat st;
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(IoTest, WritfuUsesTheNameWithItsGivenLength) {
  const std::string name = dir_.file("a.txt");
  // The three trailing spaces lie beyond namlen and must not become part of the file name.
  const std::string padded = name + "   ";
  Outcome o = run(
      [&] { writfu(channels_, padded, static_cast<int32_t>(name.size()), 3, 0, 2, bytes("ok")); });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(read_file(name), "ok");
}

// The existence test finds nothing and lets the call go on, so the message comes from the
// replacement failing to create its file.
TEST_F(IoTest, WritfuWithoutFolderForTheTemporaryFileCannotOpen) {
  const std::string name = dir_.file("nodir/out.txt");
  Outcome o =
      run([&] { writfu(channels_, name, static_cast<int32_t>(name.size()), 3, 0, 1, bytes("x")); });
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.text, fatal_line("Unable to open file " + name));
}

TEST_F(IoTest, OpenwuDeletesTheOldFileAndCreatesAnEmptyOne) {
  const std::string name = dir_.file("out.txt");
  write_file(name, "old");
  Outcome o = run([&] {
    // The old file is opened, deleted through its channel and then created anew, so "old" is gone
    // before the first write. Both writfu calls use the same open stream, which is why "c" lands
    // behind "ab".
    openwu(channels_, name, 6);
    writfu(channels_, "", 0, 6, 0, 2, bytes("ab"));  // the channel stays open
    writfu(channels_, "", -1, 6, 0, 1, bytes("c"));  // and is closed
  });
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(channels_.file(6), nullptr);
  EXPECT_EQ(read_file(name), "abc");
}

TEST_F(IoTest, WritfuOnAChannelThatCannotTakeBytesNamesTheChannel) {
  const std::string name = dir_.file("ro.txt");
  write_file(name, "r");
  // All three values select the open channel instead of a name. The failed write alone decides the
  // outcome: with -1 the close is not even tried, yet the message is the same.
  for (int32_t namlen : {0, -1, -2}) {
    SCOPED_TRACE(namlen);
    Outcome o = run([&] {
      openru(channels_, name, 7);  // read only: the byte write fails
      writfu(channels_, "", namlen, 7, 0, 1, bytes("x"));
    });
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.text, fatal_line("Unable to close a file.  Check free disk space.  I/O: 7"));
  }
}

// The child writes a file larger than its file size limit allows; the
// parent checks what is left in the folder.
TEST_F(IoTest, AFailedWriteKeepsTheOldFileAndLeavesNoPartialFile) {
  const std::string name = dir_.file("keep.txt");
  const std::string old = "old content\r\n\xff\0end";
  write_file(name, old);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The size limit applies to a whole process and a lowered hard limit cannot normally be raised
  // again, so it is set in a child and the other tests keep theirs.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    struct rlimit lim;
    // With a limit of 100 bytes the write of 50000 must fail partway. SIGXFSZ has to be ignored as
    // well, since by default it would kill the child before writfu could see the error.
    lim.rlim_cur = lim.rlim_max = 100;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::signal(SIGXFSZ, SIG_IGN);
    const std::string big(50000, 'b');
    Outcome o = run([&] {
      writfu(channels_, name, static_cast<int32_t>(name.size()), 3, 0,
             static_cast<int32_t>(big.size()), bytes(big));
    });
    const std::string report = std::to_string(o.code) + "|" + o.text;
    // The outcome goes through the pipe because the parent cannot see the child's memory. Leaving
    // with _exit skips destructors and exit handlers, so the child does not destroy its copy of
    // dir_ while the parent still needs the folder.
    if (::write(fds[1], report.data(), report.size()) < 0) ::_exit(3);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[256];
  // The loop ends when no write end is open any more, which is why the parent closed its own
  // first. Reading before waitpid also keeps the child from blocking on a full pipe.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The exit status has a meaning only if the child was not ended by a signal, so this is checked
  // first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(report, "1|" + fatal_line("Error writing to file " + name));
  // The old content must be whole although the new write had already begun.
  EXPECT_EQ(read_file(name), old);
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"keep.txt"});
}

}  // namespace
}  // namespace engine
