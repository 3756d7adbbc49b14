// SPDX-License-Identifier: MIT
// The programs under hostile conditions, as a hostile user or a full disc
// would meet them: signals from outside while the terminal is in key mode,
// standard descriptors closed, symbolic links, special files and names of
// open descriptors where output goes, the mode and owner of a replaced
// file, a title file that is no regular file, file-size limits, names
// longer than their fields, standard output on a full device, control
// bytes in the files whose text reaches the screen, every signal that ends
// a program, names swapped between a FIFO and a link while they are
// written, failed looks at a file being replaced, signals between the
// scripts' renames, two runs in one folder, and names Windows keeps for
// devices. Each case makes its own small fixture.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/deliverable_signals.h"
#include "tests/support/key_screen.h"
#include "tests/support/name_swapper.h"
#include "tests/support/needs.h"
#include "tests/support/pty.h"
#include "tests/support/retext_lines.h"
#include "tests/support/run.h"
#include "tests/support/screen_bytes.h"

namespace {

using testsupport::file_exists;
using testsupport::first_terminal_control;
using testsupport::PtyOptions;
using testsupport::PtyRun;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::same_settings;
using testsupport::TempDir;
using testsupport::write_file;

using testsupport::entries;

mode_t type_of(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

RunResult run_in(const TempDir& dir, const char* exe, const std::vector<std::string>& args,
                 RunOptions options = {}) {
  options.cwd = dir.path();
  return run_program(exe, args, options);
}

// retext's fixture: a pair that turns every "a" into "b".
const std::string kInput = "banana\n";
const std::string kOutput = "bbnbnb\n";
void retext_fixture(const TempDir& dir) {
  write_file(dir.file("fix.subs"), "a\nb\n");
  write_file(dir.file("in.txt"), kInput);
}

// picswap's fixture: an empty image list and the given lists and pages.
void picswap_fixture(const TempDir& dir, const std::string& control) {
  write_file(dir.file("picswap.ind"), control);
  write_file(dir.file("images.pl"), "# image list\n$dir = \".\";\n\n1;\n");
}

// An image list of one record, img1.gif.
const std::string kOneImageList =
    "# image list\n$dir = \".\";\n\n$key = q/One/;\n$cached_env_img{$key} = q|<IMG\n"
    " SRC=\"|.\"$dir\".q|img1.gif\"\n >|;\n\n1;\n";

// Every writer's fixture at once: retext's, the title "Old", and a picswap
// run in which img1.jpg, when accepted ("y"), replaces img1.gif on
// node1.html and gets its description img1.jpd.
void every_writer_fixture(const TempDir& dir) {
  retext_fixture(dir);
  write_file(dir.file("kvxtitle.rht"), "Old\n");
  picswap_fixture(dir, "*\n/\nimg1.jpg\n\n\nnode1.html\n");
  write_file(dir.file("images.pl"), kOneImageList);
  write_file(dir.file("img1.jpg"), "jpeg");
  write_file(dir.file("node1.html"), "<P><IMG\n SRC=\"img1.gif\"\n ALT=\"x\"></P>\n");
}

// ---------------------------------------------------------------------------
// Signals while a program waits for a key on the terminal

struct Waiting {
  const char* what;
  const char* exe;
  std::vector<std::string> args;
  std::string prompt;  // the screen once the program waits; empty: not compared
};

std::vector<Waiting> waiting_programs(const TempDir& dir) {
  picswap_fixture(dir, "*\n/\nimg1.jpg\n\n\n");
  return {
      {"choose", CHOOSE_BIN, {"abc", "Pick"}, testsupport::key_prompt("Pick:")},
      {"runhead", RUNHEAD_BIN, {}, ""},
      {"picswap", PICSWAP_BIN, {}, ""},
  };
}

// What the program wrote to the terminal. Under a user-mode emulator (the
// cross-built tests) the emulator itself reports on the terminal a signal
// that would dump core; that line is the emulator's, not the program's.
std::string program_screen(const PtyRun& run) {
  std::string shown = run.screen();
#if defined(SUITE_UNDER_EMULATOR)
  const std::size_t at = shown.find("qemu: uncaught target signal");
  if (at != std::string::npos) shown.erase(at);
#endif
  return shown;
}

// Starts the program in dir and waits until it reads keys.
void wait_for_key(PtyRun& run, const Waiting& w) {
  ASSERT_TRUE(run.wait_for_key_mode()) << "no key mode; screen: " << run.screen();
  if (!w.prompt.empty()) {
    ASSERT_TRUE(run.wait_for_screen(w.prompt)) << run.screen();
  }
}

TEST(HostileSignals, EverySignalThatEndsTheProgramRestoresTheTerminalFirst) {
  const int signals[] = {SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM,
                         SIGPROF, SIGXCPU, SIGXFSZ, SIGINT,    SIGTERM,  SIGHUP,
                         SIGABRT, SIGBUS,  SIGSEGV, SIGFPE,    SIGILL,   SIGTRAP,
                         SIGSYS,  SIGPWR,  SIGIO,   SIGSTKFLT, SIGRTMIN, SIGRTMAX};
  TempDir dir;
  PtyOptions options;
  options.cwd = dir.path();  // picswap and runhead work in their folder
  options.faults_by_default = true;
  for (const Waiting& w : waiting_programs(dir)) {
    for (int sig : testsupport::deliverable_signals(signals)) {
      SCOPED_TRACE(std::string(w.what) + " " + strsignal(sig));
      PtyRun run(w.exe, w.args, options);
      const struct termios& before = run.settings_before();
      wait_for_key(run, w);
      run.send_signal(sig);
      ASSERT_TRUE(run.wait_exit());
      EXPECT_EQ(run.term_signal(), sig);
      EXPECT_TRUE(same_settings(run.settings(), before));
      if (!w.prompt.empty()) {
        EXPECT_EQ(program_screen(run), w.prompt);
      }
      // picswap's scripts, begun before the question, are gone with it.
      EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"images.pl", "picswap.ind"}));
    }
  }
  EXPECT_FALSE(file_exists(dir.file("kvxtitle.rht")));
}

// Signals the program was started to ignore, Ctrl-Z from the shell among
// them, change nothing: the key still chooses.
TEST(HostileSignals, IgnoredSignalsStayIgnored) {
  PtyOptions options;
  options.ignored = {SIGUSR1, SIGHUP, SIGTERM, SIGQUIT, SIGTSTP};
  PtyRun run(CHOOSE_BIN, {"abc", "Pick"}, options);
  const struct termios& before = run.settings_before();
  const std::string prompt = testsupport::key_prompt("Pick:");
  ASSERT_TRUE(run.wait_for_key_mode());
  ASSERT_TRUE(run.wait_for_screen(prompt)) << run.screen();
  for (int sig : options.ignored) run.send_signal(sig);
  run.type("c");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.term_signal(), 0);
  EXPECT_EQ(run.exit_code(), 3);
  EXPECT_EQ(run.screen(), prompt + "c\r\r\n");
  EXPECT_TRUE(same_settings(run.settings(), before));
}

// Standard output a pipe whose reader is gone: writing the prompt raises
// SIGPIPE after key mode was entered on the terminal.
TEST(HostileSignals, BrokenPipeWhileThePromptIsWrittenRestoresTheTerminal) {
  PtyOptions options;
  options.stdout_to_closed_pipe = true;
  PtyRun run(CHOOSE_BIN, {"yn", "Go"}, options);
  const struct termios& before = run.settings_before();
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.term_signal(), SIGPIPE);
  EXPECT_TRUE(same_settings(run.settings(), before));
}

// ---------------------------------------------------------------------------
// Files: links, special files, limits, closed descriptors, long names

// A dangling link or a link to a file under a script's name is removed;
// the script is made in its place and nothing is written where it pointed.
TEST(HostileFiles, ScriptsAreNeverWrittenThroughALink) {
  TempDir dir;
  picswap_fixture(dir, "*\n/\n\n\n");
  write_file(dir.file("keep"), "precious\n");
  ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), dir.file("picswap2").c_str()), 0);
  ASSERT_EQ(::symlink("keep", dir.file("picswap2.bat").c_str()), 0);
  const RunResult r = run_in(dir, PICSWAP_BIN, {});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(file_exists(dir.file("nowhere")));
  EXPECT_EQ(read_file(dir.file("keep")), "precious\n");
  EXPECT_EQ(type_of(dir.file("picswap2")), S_IFREG);
  EXPECT_EQ(type_of(dir.file("picswap2.bat")), S_IFREG);
  EXPECT_EQ(read_file(dir.file("picswap2")).substr(0, 14), "#!/bin/csh -f\n");
  EXPECT_EQ(read_file(dir.file("picswap2.bat")).substr(0, 10), "@echo off\n");
}

// retext's output: a device or FIFO is written through and stays what it
// was; a symbolic link to a file, or to nothing, is itself replaced.
TEST(HostileFiles, SpecialOutputsAreWrittenThroughLinksReplaced) {
  {
    SCOPED_TRACE("FIFO");
    TempDir dir;
    retext_fixture(dir);
    ASSERT_EQ(::mkfifo(dir.file("out.fifo").c_str(), 0600), 0);
    // The reader, as cat would be: it waits for a writer, then copies.
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
      const int in = ::open(dir.file("out.fifo").c_str(), O_RDONLY);
      const int out = ::open(dir.file("got").c_str(), O_WRONLY | O_CREAT, 0600);
      char buf[256];
      for (ssize_t n; in >= 0 && (n = ::read(in, buf, sizeof buf)) > 0;) {
        if (::write(out, buf, n) != n) _exit(1);
      }
      _exit(0);
    }
    const RunResult r = run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "out.fifo"});
    const bool still_fifo = type_of(dir.file("out.fifo")) == S_IFIFO;
    if (!still_fifo) ::kill(reader, SIGKILL);  // its FIFO is gone: it would wait forever
    ::waitpid(reader, nullptr, 0);
    EXPECT_TRUE(still_fifo);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(read_file(dir.file("got")), kOutput);
    ::unlink(dir.file("got").c_str());
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fix.subs", "in.txt", "out.fifo"}));
  }
  {
    SCOPED_TRACE("devices");
    TempDir dir;
    retext_fixture(dir);
    RunResult r = run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "/dev/null"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(type_of("/dev/null"), S_IFCHR);
    // Standard output through its link: the pipe the test reads.
    r = run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "/dev/stdout"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, kOutput);
  }
  {
    SCOPED_TRACE("links");
    TempDir dir;
    retext_fixture(dir);
    write_file(dir.file("target"), "old\n");
    ASSERT_EQ(::symlink("target", dir.file("out.txt").c_str()), 0);
    ASSERT_EQ(::symlink("nothing", dir.file("out2.txt").c_str()), 0);
    EXPECT_EQ(run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "out.txt"}).exit_code, 0);
    EXPECT_EQ(run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "out2.txt"}).exit_code, 0);
    EXPECT_EQ(type_of(dir.file("out.txt")), S_IFREG);
    EXPECT_EQ(type_of(dir.file("out2.txt")), S_IFREG);
    EXPECT_EQ(read_file(dir.file("out.txt")), kOutput);
    EXPECT_EQ(read_file(dir.file("target")), "old\n");
    EXPECT_FALSE(file_exists(dir.file("nothing")));
  }
}

// agecheck needs only the modification times: a FIFO is never opened, so
// nothing waits for a writer.
TEST(HostileFiles, AgecheckDoesNotOpenAFifo) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("ff").c_str(), 0600), 0);
  write_file(dir.file("old"), "x");
  struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("old").c_str(), times, 0), 0);
  RunOptions options;
  options.timeout_seconds = 20;
  const RunResult r = run_in(dir, AGECHECK_BIN, {"ff", "old"}, options);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 1);
}

// A write past the file-size limit, with SIGXFSZ at its default action,
// fails as a write error: the old file stays and no temporary file is left.
TEST(HostileFiles, FileSizeLimitLeavesNoTemporaryFile) {
  {
    SCOPED_TRACE("retext");
    TempDir dir;
    write_file(dir.file("fix.subs"), "a\nb\n");
    write_file(dir.file("in.txt"), std::string(5000, 'a'));
    write_file(dir.file("out.txt"), "old\n");
    RunOptions options;
    options.file_size_limit = 1000;
    options.ignore_file_size_signal = false;
    const RunResult r = run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "out.txt"}, options);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "\a*** Error writing to file out.txt.\n");
    EXPECT_EQ(read_file(dir.file("out.txt")), "old\n");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fix.subs", "in.txt", "out.txt"}));
  }
  for (const char* exe : {RUNHEAD_BIN, RUNHEADW_BIN}) {
    SCOPED_TRACE(exe);
    TempDir dir;
    write_file(dir.file("kvxtitle.rht"), "Old\n");
    RunOptions options;
    options.input = "New title\n";
    options.file_size_limit = 0;
    options.ignore_file_size_signal = false;
    const RunResult r = run_in(dir, exe, {}, options);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_code, 1);
    const std::string last =
        "\a*** Unable to write to kvxtitle.rht; check disc space, file attributes!\n";
    EXPECT_TRUE(r.out.ends_with(last)) << r.out;
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), "Old\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kvxtitle.rht"});
  }
}

// A failed write of retext's output keeps the old file, also where the
// output is the input, and leaves no temporary file.
TEST(HostileFiles, RetextFailedWriteKeepsTheOldFile) {
  const std::string page = std::string(4000, 'x') + "\n";
  const std::string old_output = "old output\r\n";
  struct Case {
    const char* what;
    std::string out_name;
    std::string kept;  // what the output name must still hold
  } cases[] = {
      {"separate output", "out.txt", old_output},
      {"output is the input", "page.txt", page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("fix.subs"), "x\ny\n");
    write_file(dir.file("page.txt"), page);
    write_file(dir.file("out.txt"), old_output);
    RunOptions options;
    options.file_size_limit = 1000;
    const RunResult r =
        run_in(dir, RETEXT_BIN, {"fix.subs", "page.txt", c.out_name, "-v"}, options);
    EXPECT_EQ(r.out, testsupport::fatal_line("Error writing to file " + c.out_name));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(dir.file(c.out_name)), c.kept);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fix.subs", "out.txt", "page.txt"}));
  }
}

// With standard input and output closed, the files the program opens must
// not become its console: the scripts hold nothing but script lines.
TEST(HostileFiles, ClosedStandardDescriptorsNeverReceiveFiles) {
  TempDir dir;
  picswap_fixture(dir, "*\n/\nimg1.jpg\n\n\n");
  RunOptions options;
  options.close_stdin = true;
  options.close_stdout = true;
  RunResult r = run_in(dir, PICSWAP_BIN, {}, options);
  // Standard input reads as empty: the question about img1.jpg ends the
  // run, which leaves no script.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"images.pl", "picswap.ind"}));
  EXPECT_EQ(r.err, "");

  // The question goes to the closed standard output, the key comes in.
  options.close_stdin = false;
  options.input = "n";
  r = run_in(dir, PICSWAP_BIN, {}, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(read_file(dir.file("picswap2.bat")).starts_with("@echo off\ndel img1.jpg\n"));
  EXPECT_TRUE(read_file(dir.file("picswap2")).starts_with("#!/bin/csh -f\nrm img1.jpg\n"));
  EXPECT_EQ(r.err, "");
}

// ---------------------------------------------------------------------------
// picswap's scripts: never a script that could lose a jpeg

// The same jpeg twice in the new list, answered y and then n, would be
// kept and deleted; a name in both lists would be moved over. Either stops
// the run before the first question, naming the jpeg.
TEST(HostileScripts, ANameListedTwiceStopsTheRunBeforeAnyQuestion) {
  for (const std::string lists : {"img1.jpg\nimg1.jpg\n\n", "img1.jpg\n\nimg1.jpg\n"}) {
    SCOPED_TRACE(lists);
    TempDir dir;
    picswap_fixture(dir, "*\n/\n" + lists + "\nnode1.html\nnode2.html\nnode3.html\n");
    write_file(dir.file("img1.jpg"), "jpeg");
    RunOptions options;
    options.input = "yn";
    const RunResult r = run_in(dir, PICSWAP_BIN, {}, options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "\a*** picswap: jpeg file name \"img1.jpg\" given twice in picswap.ind!\n");
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"images.pl", "img1.jpg", "picswap.ind"}));
  }
}

// A run that stops, here after 999 jpegs declined with q, leaves no
// script whose delete lines could still be run.
TEST(HostileScripts, ARunThatStopsLeavesNoScript) {
  TempDir dir;
  std::string control = "*\n/\n";
  for (int i = 1; i <= 10000; ++i) control += "img" + std::to_string(i) + ".jpg\n";
  picswap_fixture(dir, control + "\n\n");
  RunOptions options;
  options.input = "q";
  const RunResult r = run_in(dir, PICSWAP_BIN, {}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out.ends_with("\a*** picswap: too many jpegs!\n")) << r.out;
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"images.pl", "picswap.ind"}));
}

// ---------------------------------------------------------------------------
// Memory limits and runs that would never end

// The programs built with AddressSanitizer reserve more address space
// than any limit here allows.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Under a limit of the address space (ulimit -v) too small for the
// matcher's tables, the program starts and says so, touching nothing.
TEST(HostileLimits, MemoryLimitGivesAMessage) {
#if defined(SUITE_UNDER_EMULATOR)
  GTEST_SKIP() << "the emulator's own memory counts against the limit";
#endif
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space";
  const std::string message = "\a*** Not enough memory for a table of ";
  {
    SCOPED_TRACE("retext");
    TempDir dir;
    retext_fixture(dir);
    RunOptions options;
    options.memory_limit = 34000L * 1024;
    const RunResult r = run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "out.txt"}, options);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.starts_with(message) && r.out.ends_with(" KB.\n")) << r.out;
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fix.subs", "in.txt"}));
  }
  {
    SCOPED_TRACE("picswap");
    TempDir dir;
    picswap_fixture(dir, "*\n/\nimg1.jpg\n\n\nnode1.html\n");
    write_file(dir.file("images.pl"),
               "# image list\n$dir = \".\";\n\n$key = q/one/;\n$cached_env_img{$key} = "
               "q|<IMG\n SRC=\"|.\"$dir\".q|img1.gif\"\n >|;\n\n1;\n");
    write_file(dir.file("node1.html"), "<IMG\n SRC=\"img1.gif\">\n");
    RunOptions options;
    options.input = "y";
    options.memory_limit = 20000L * 1024;
    const RunResult r = run_in(dir, PICSWAP_BIN, {}, options);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
    EXPECT_FALSE(file_exists(dir.file("picswap2")));
    EXPECT_FALSE(file_exists(dir.file("node1.newh")));
  }
}

// A rewind whose pass ends as it began, or as an earlier pass began,
// would be read again for ever: the run ends there with a warning, as a
// stop test would end it.
TEST(HostileInput, EndlessRewindEnds) {
  struct Case {
    const char* what;
    std::string subs;
    std::string out;  // "": not written
    std::string line;
  };
  const Case cases[] = {
      {"a rewind alone", "\\r\n", "", "1"},
      {"pairs that undo each other", "a\nx\nx\na\n\\r\n", kInput, "5"},
      {"a and b swapped every pass", "a\nc\nb\na\nc\nb\n\\r\n", kInput, "7"},
      {"a text that grows for 15 passes, then shrinks", "b\nbb\n\\x\nbbbbbbbbbbbbbbbb\nb\n\\r\n",
       kInput, "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    retext_fixture(dir);
    write_file(dir.file("s"), c.subs);
    RunOptions options;
    options.timeout_seconds = 10;
    const RunResult r = run_in(dir, RETEXT_BIN, {"s", "in.txt", "out.txt"}, options);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out,
              "\a** Rewind stopped: every further pass would repeat this one in file s, line " +
                  c.line + ".\n");
    EXPECT_EQ(file_exists(dir.file("out.txt")), !c.out.empty());
    if (!c.out.empty()) {
      EXPECT_EQ(read_file(dir.file("out.txt")), c.out);
    }
  }
}

// The names Windows keeps for its devices, in any case and with any
// ending, are refused as unsafe on every system, before any question:
// picswap2.bat would read or write the device.
TEST(HostileScripts, NamesWindowsKeepsForDevicesAreRefused) {
  struct Case {
    const char* control;
    const char* name;
  };
  for (const Case& c :
       {Case{"*\n/\nCOM1.jpg\n\n\n", "COM1.jpg"}, Case{"*\n/\nlpt1.jpg\n\n\n", "lpt1.jpg"},
        Case{"*\n/\n\nLpt3.jpg\n\n", "Lpt3.jpg"},
        Case{"*\n/\nimg1.jpg\n\ncom9.jpg\n\n", "com9.jpg"}}) {
    SCOPED_TRACE(c.control);
    TempDir dir;
    picswap_fixture(dir, c.control);
    const RunResult r = run_in(dir, PICSWAP_BIN, {});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "\a*** picswap: unsafe file name \"" + std::string(c.name) + "\" in picswap.ind!\n");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"images.pl", "picswap.ind"}));
  }
  // A page: refused when the page list is read, naming it.
  for (const char* page : {"nul.html", "con.html", "CON.html", "prn.x.html"}) {
    SCOPED_TRACE(page);
    TempDir dir;
    picswap_fixture(dir, std::string("*\n/\nimg1.jpg\n\n\n") + page + "\n");
    write_file(dir.file("images.pl"), kOneImageList);
    write_file(dir.file("img1.jpg"), "jpeg");
    RunOptions options;
    options.input = "y";
    const RunResult r = run_in(dir, PICSWAP_BIN, {}, options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("\a*** picswap: unsafe file name \"" + std::string(page) +
                         "\" in picswap.ind!\n"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(file_exists(dir.file("picswap2")));
  }
}

// A second picswap in a folder where one is at work (here waiting for
// its answer) stops at once and touches nothing; the first goes on as if
// alone. A run that died holds nothing: the next run in its folder works.
TEST(HostileScripts, ASecondRunInTheSameFolderIsRefusedWhileTheFirstWorks) {
  TempDir dir;
  picswap_fixture(dir, "*\n/\nimg1.jpg\n\n\n");
  PtyOptions options;
  options.cwd = dir.path();
  {
    PtyRun first(PICSWAP_BIN, {}, options);
    ASSERT_TRUE(first.wait_for_key_mode()) << first.screen();
    const std::vector<std::string> during = entries(dir.path());
    RunOptions keys;
    keys.input = "y";
    const RunResult second = run_in(dir, PICSWAP_BIN, {}, keys);
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_EQ(second.out, "\a*** picswap: another picswap is at work in this folder!\n");
    EXPECT_EQ(entries(dir.path()), during);
    first.type("n");
    ASSERT_TRUE(first.wait_exit());
    EXPECT_EQ(first.exit_code(), 0) << first.screen();
    EXPECT_NE(read_file(dir.file("picswap2")).find("rm img1.jpg\n"), std::string::npos);
  }
  {
    PtyRun killed(PICSWAP_BIN, {}, options);
    ASSERT_TRUE(killed.wait_for_key_mode()) << killed.screen();
    killed.send_signal(SIGKILL);
    ASSERT_TRUE(killed.wait_exit());
    EXPECT_EQ(killed.term_signal(), SIGKILL);
  }
  RunOptions keys;
  keys.input = "n";
  const RunResult next = run_in(dir, PICSWAP_BIN, {}, keys);
  EXPECT_EQ(next.exit_code, 0) << next.out;
}

// A name is used as given or refused: never cut into another name.
TEST(HostileFiles, NamesAreNeverChangedIntoOthers) {
  TempDir dir;
  retext_fixture(dir);
  const std::string long_name =
      "important_backup_copy_of_the_page" + std::string(100, 'x') + ".html";
  RunResult r = run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", long_name});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "\a*** Argument longer than 132 characters: " + long_name + ".\n");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fix.subs", "in.txt"}));

  // Bytes of 128 and above end a name; a CR from a DOS script does not.
  r = run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "r\xc3\xa9sum\xc3\xa9\r"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(read_file(dir.file("r\xc3\xa9sum\xc3\xa9")), kOutput);
  EXPECT_EQ(entries(dir.path()),
            (std::vector<std::string>{"fix.subs", "in.txt", "r\xc3\xa9sum\xc3\xa9"}));
}

// ---------------------------------------------------------------------------
// Files: descriptors, modes and owners, title files that are no files

// A name that leads to one of the program's open descriptors writes to
// that descriptor, whatever it is: here standard output on a regular
// file, which gets the text and then the summary in the order they were
// written. The names and their links stay as they were, and nothing is
// made in /dev or beside a link.
TEST(HostileFiles, NamesOfOpenDescriptorsAreWrittenThrough) {
  TempDir dir;
  retext_fixture(dir);
  ASSERT_EQ(::symlink("/dev/stdout", dir.file("to_stdout").c_str()), 0);
  ASSERT_EQ(::symlink("/proc/self/fd/1", dir.file("to_proc").c_str()), 0);
  ASSERT_EQ(::symlink("to_stdout", dir.file("to_link").c_str()), 0);
  const std::string summary = testsupport::summary(3, 3, 0, 0);
  // /dev/stdout last: a fault there would replace the machine's own.
  for (const char* name :
       {"/dev/fd/1", "/proc/self/fd/1", "to_stdout", "to_proc", "to_link", "/dev/stdout"}) {
    SCOPED_TRACE(name);
    RunOptions options;
    options.stdout_path = dir.file("result.txt");
    const RunResult r = run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", name, "-v"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("result.txt")), kOutput + summary);
  }
  if (type_of("/dev/stdout") != S_IFLNK && ::unlink("/dev/stdout") == 0) {
    ADD_FAILURE() << "/dev/stdout was replaced; the link is put back";
    ::symlink("/proc/self/fd/1", "/dev/stdout");
  }
  for (const std::string& dev : entries("/dev")) EXPECT_FALSE(dev.starts_with(".stdout.")) << dev;
  for (const char* link : {"to_stdout", "to_proc", "to_link"}) {
    EXPECT_EQ(type_of(dir.file(link)), S_IFLNK) << link;
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fix.subs", "in.txt", "result.txt",
                                                           "to_link", "to_proc", "to_stdout"}));
  // Standard error the same way.
  const RunResult r = run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "/dev/stderr"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, kOutput);
}

// Every file a program replaces keeps its permission bits, and its owner
// and group when the test may give files away (as root): retext's output,
// runhead's title file, picswap's page and description.
TEST(HostileFiles, ReplacedFilesKeepTheirModeAndOwner) {
  struct Old {
    std::string name;
    mode_t mode;
  };
  struct Case {
    const char* what;
    const char* exe;
    std::vector<std::string> args;
    std::string keys;
    std::vector<Old> olds;
  };
  const std::vector<Case> cases = {
      {"retext, private", RETEXT_BIN, {"fix.subs", "p", "p"}, "", {{"p", 0600}}},
      {"retext, executable", RETEXT_BIN, {"fix.subs", "in.txt", "x"}, "", {{"x", 0755}}},
      {"retext, read-only", RETEXT_BIN, {"fix.subs", "in.txt", "r"}, "", {{"r", 0444}}},
      {"runhead", RUNHEAD_BIN, {}, "New\n", {{"kvxtitle.rht", 0640}}},
      {"runheadw", RUNHEADW_BIN, {}, "New\n", {{"kvxtitle.rht", 0604}}},
      {"picswap", PICSWAP_BIN, {}, "y", {{"node1.newh", 0600}, {"img1.jpd", 0640}}},
  };
  const bool root = ::geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    every_writer_fixture(dir);
    write_file(dir.file("p"), kInput);
    std::vector<std::string> before;
    for (const Old& old : c.olds) {
      if (!file_exists(dir.file(old.name))) write_file(dir.file(old.name), "old\n");
      before.push_back(read_file(dir.file(old.name)));
      ASSERT_EQ(::chmod(dir.file(old.name).c_str(), old.mode), 0);
      if (root) {
        ASSERT_EQ(::chown(dir.file(old.name).c_str(), 4321, 8765), 0);
      }
    }
    RunOptions options;
    options.input = c.keys;
    const RunResult r = run_in(dir, c.exe, c.args, options);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    for (std::size_t i = 0; i < c.olds.size(); ++i) {
      const Old& old = c.olds[i];
      struct stat st;
      ASSERT_EQ(::lstat(dir.file(old.name).c_str(), &st), 0) << old.name;
      EXPECT_NE(read_file(dir.file(old.name)), before[i]) << old.name << " was not replaced";
      EXPECT_EQ(st.st_mode & 07777, old.mode) << old.name;
      if (root) {
        EXPECT_EQ(st.st_uid, 4321u) << old.name;
        EXPECT_EQ(st.st_gid, 8765u) << old.name;
      }
    }
  }
}

// A title file that is not a regular file is refused before anything is
// asked or written: a FIFO would wait for a writer, /dev/zero never ends
// its first line.
TEST(HostileFiles, TitleFileThatIsNoRegularFileIsRefused) {
  const std::string refused = "\a*** kvxtitle.rht is not a regular file!\n";
  struct Case {
    const char* what;
    void (*make)(const std::string& name);
    mode_t type;
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& n) { ASSERT_EQ(::mkfifo(n.c_str(), 0600), 0); }, S_IFIFO},
      {"link to /dev/zero",
       [](const std::string& n) { ASSERT_EQ(::symlink("/dev/zero", n.c_str()), 0); }, S_IFLNK},
      {"link to a FIFO",
       [](const std::string& n) {
         ASSERT_EQ(::mkfifo((n + ".fifo").c_str(), 0600), 0);
         ASSERT_EQ(::symlink("kvxtitle.rht.fifo", n.c_str()), 0);
       },
       S_IFLNK},
      {"folder", [](const std::string& n) { ASSERT_EQ(::mkdir(n.c_str(), 0700), 0); }, S_IFDIR},
  };
  for (const char* exe : {RUNHEAD_BIN, RUNHEADW_BIN}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(exe) + ", " + c.what);
      TempDir dir;
      c.make(dir.file("kvxtitle.rht"));
      const std::vector<std::string> before = entries(dir.path());
      RunOptions options;
      options.input = "New title\n";
      options.timeout_seconds = 10;
      const RunResult r = run_in(dir, exe, {}, options);
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.out, refused);
      EXPECT_EQ(type_of(dir.file("kvxtitle.rht")), c.type);
      EXPECT_EQ(entries(dir.path()), before);
    }
  }
}

// The new content is on the disc before it takes the name: after a power
// loss the name holds the old content or the new, never an empty file.
// Seen from outside, through strace where there is one that may trace.
const std::string kStrace = "/usr/bin/strace";

bool strace_may_trace() {
  return file_exists(kStrace) &&
         run_program(kStrace, {"-o", "/dev/null", "/bin/true"}).exit_code == 0;
}

TEST(HostileFiles, ReplacementIsSyncedBeforeItTakesTheName) {
  SUITE_NEED(strace_may_trace(), "strace (the strace package), allowed to trace here");
  const std::string& strace = kStrace;
  TempDir dir;
  retext_fixture(dir);
  write_file(dir.file("out.txt"), "old\n");
  // The leak check of a sanitizer build cannot run under a tracer.
  const RunResult r =
      run_in(dir, strace.c_str(),
             {"-o", dir.file("calls"), "-e", "trace=fsync,fdatasync,rename,renameat,renameat2",
              "-E", "ASAN_OPTIONS=detect_leaks=0", RETEXT_BIN, "fix.subs", "in.txt", "out.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string calls = read_file(dir.file("calls"));
  const std::size_t synced = std::min(calls.find("fsync("), calls.find("fdatasync("));
  const std::size_t renamed = calls.find("rename");
  EXPECT_NE(renamed, std::string::npos) << calls;
  EXPECT_LT(synced, renamed) << calls;
  EXPECT_EQ(read_file(dir.file("out.txt")), kOutput);
}

// retext -i pays for durability once: every changed file is on the disc
// before the first takes its name. A signal or a failed sync on the way
// replaces no file and leaves no temporary file. strace sends the signal
// or the error at the first sync (an fsync, or one syncfs for the file
// system).
TEST(HostileFiles, RetextInPlaceSyncsEveryFileBeforeAnyIsReplaced) {
  SUITE_NEED(strace_may_trace(), "strace (the strace package), allowed to trace here");
  const std::vector<std::string> pages = {"p1", "p2", "p3", "p4", "p5"};
  auto fixture = [&](const TempDir& dir) {
    write_file(dir.file("fix.subs"), "a\nb\n");
    for (const std::string& p : pages) write_file(dir.file(p), "a " + p);
  };
  auto traced = [&](const TempDir& dir, std::vector<std::string> strace_args) {
    for (const char* a : {"-E", "ASAN_OPTIONS=detect_leaks=0", RETEXT_BIN, "-i", "fix.subs"}) {
      strace_args.emplace_back(a);
    }
    strace_args.insert(strace_args.end(), pages.begin(), pages.end());
    return run_in(dir, kStrace.c_str(), strace_args);
  };
  {
    TempDir dir;
    fixture(dir);
    const RunResult r = traced(dir, {"-o", dir.file("calls"), "-e",
                                     "trace=fsync,fdatasync,syncfs,rename,renameat,renameat2"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string calls = read_file(dir.file("calls"));
    bool synced = false;
    std::size_t last_sync = 0;
    for (const char* sync : {"fsync(", "fdatasync(", "syncfs("}) {
      const std::size_t at = calls.rfind(sync);
      if (at == std::string::npos) continue;
      synced = true;
      last_sync = std::max(last_sync, at);
    }
    EXPECT_TRUE(synced) << calls;
    EXPECT_LT(last_sync, calls.find("rename")) << calls;
    for (const std::string& p : pages) EXPECT_EQ(read_file(dir.file(p)), "b " + p);
  }
  const struct {
    const char* what;
    const char* inject;
    int signal;
    const char* out;
  } cases[] = {
      {"TERM at the first sync", "inject=fsync,fdatasync,syncfs:signal=TERM:when=1", SIGTERM, ""},
      {"the first sync fails", "inject=fsync,fdatasync,syncfs:error=EIO:when=1", 0,
       "retext: stopped at p1: no file has been replaced.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fixture(dir);
    const RunResult r =
        traced(dir, {"-o", "/dev/null", "-e", "trace=fsync,fdatasync,syncfs", "-e", c.inject});
    EXPECT_EQ(r.term_signal, c.signal) << r.out << r.err;
    if (c.signal == 0) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.out, testsupport::fatal_line("Error writing to file p1") + c.out);
    }
    for (const std::string& p : pages) EXPECT_EQ(read_file(dir.file(p)), "a " + p);
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"fix.subs", "p1", "p2", "p3", "p4", "p5"}));
  }
}

// An image that is there but cannot be opened, looked at or read: the
// preview page and the screen say so with the reason, and the exit code
// is 3, not the 0 of a page that shows every image as it is. The failure
// is injected by strace, where there is one that may trace, at the first
// call of its kind on img2.jpg, found by a run that only traces.
TEST(HostileFiles, PreviewTellsAnImageThatCannotBeRead) {
  SUITE_NEED(strace_may_trace(), "strace (the strace package), allowed to trace here");
  const std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0";
  auto record = [](const std::string& key, const std::string& gif) {
    return "$key = q/" + key + "/;\n$cached_env_img{$key} = q|<IMG\n SRC=\"|.\"$dir\".q|" + gif +
           "\"\n ALT=\"" + key + "\">|;\n\n";
  };
  const struct {
    const char* call;  // a system call, or a class of them as strace names it
    const char* error;
    const char* reason;
  } cases[] = {
      {"openat", "EACCES", "Permission denied"},
      {"openat", "EIO", "Input/output error"},
      {"%fstat", "EIO", "Input/output error"},
      {"read", "EIO", "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.error);
    TempDir dir;
    write_file(dir.file("picswap.ind"), "*\n/\nimg1.jpg\nimg2.jpg\n\n\nnode1.html\n");
    write_file(dir.file("images.pl"),
               "# list\n\n" + record("one", "img1.gif") + record("two", "img2.gif") + "1;\n");
    write_file(dir.file("node1.html"), "x\n SRC=\"img1.gif\"\n SRC=\"img2.gif\"\n");
    for (const char* image : {"img1.gif", "img1.jpg", "img2.gif", "img2.jpg"}) {
      write_file(dir.file(image), "GIF89a");
    }
    // The calls of that kind, with the names of their descriptors.
    const RunResult traced =
        run_in(dir, kStrace.c_str(),
               {"-o", dir.file("calls"), "-y", "-e", std::string("trace=") + c.call, "-E",
                sanitizer, PICSWAP_BIN, "--preview"});
    ASSERT_EQ(traced.exit_code, 0) << traced.out;
    // The first on img2.jpg: its name, and its number among the calls of
    // that name.
    std::istringstream calls(read_file(dir.file("calls")));
    std::string syscall;
    std::map<std::string, int> count;
    for (std::string line; syscall.empty() && std::getline(calls, line);) {
      const std::size_t open = line.find('(');
      if (open == std::string::npos) continue;
      const std::string name = line.substr(0, open);
      ++count[name];
      // A descriptor of img2.jpg, passed or opened (strace -y names it).
      if (line.find("/img2.jpg>") != std::string::npos) syscall = name;
    }
    ASSERT_FALSE(syscall.empty()) << read_file(dir.file("calls"));
    const int when = count[syscall];
    std::filesystem::remove(dir.file("picswap-preview.html"));

    const RunResult r =
        run_in(dir, kStrace.c_str(),
               {"-o", "/dev/null", "-e", "trace=" + syscall, "-e",
                "inject=" + syscall + ":error=" + c.error + ":when=" + std::to_string(when), "-E",
                sanitizer, PICSWAP_BIN, "--preview"});
    EXPECT_EQ(r.exit_code, 3) << r.out;
    EXPECT_EQ(r.out, std::string("picswap: img2.jpg cannot be read: ") + c.reason + "\n");
    const std::string page = read_file(dir.file("picswap-preview.html"));
    EXPECT_NE(page.find(std::string("img2.jpg: <span class=\"none\">cannot be read: ") + c.reason +
                        "</span>"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("not found in the folder"), std::string::npos) << page;
    EXPECT_NE(page.find("<img src=\"img1.jpg\""), std::string::npos) << page;
    EXPECT_EQ(page.find("<img src=\"img2.jpg\""), std::string::npos) << page;
  }
}

// A signal that comes while the scripts take their names waits until
// both have them: the run ends by it with both scripts in place, never
// with one alone. strace sends it at the first rename.
TEST(HostileScripts, ASignalAtTheFirstRenameLeavesBothScriptsOrNeither) {
  SUITE_NEED(strace_may_trace(), "strace (the strace package), allowed to trace here");
  TempDir dir;
  picswap_fixture(dir, "*\n/\n\n\n");
  const RunResult r =
      run_in(dir, kStrace.c_str(),
             {"-o", "/dev/null", "-e", "trace=/^rename", "-e", "inject=/^rename:signal=TERM:when=1",
              "-E", "ASAN_OPTIONS=detect_leaks=0", PICSWAP_BIN});
  const bool batch = file_exists(dir.file("picswap2.bat"));
  const bool csh = file_exists(dir.file("picswap2"));
  EXPECT_EQ(batch, csh) << r.err;
  EXPECT_TRUE(batch) << "the renames are done before the signal is taken";
  for (const std::string& name : entries(dir.path())) EXPECT_NE(name[0], '.') << name;
}

// Only a name that is not there is a new file: when the look at the file
// being replaced fails (EIO, injected by strace at the last look at the
// name before it is replaced), the run stops with its message for that
// file, and the old file keeps its content and its mode.
TEST(HostileFiles, AFailedLookAtTheOldFileStopsTheRunAndKeepsItsMode) {
  SUITE_NEED(strace_may_trace(), "strace (the strace package), allowed to trace here");
  struct Case {
    const char* what;
    const char* exe;
    std::vector<std::string> args;
    std::string keys;
    std::string file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"retext",
       RETEXT_BIN,
       {"fix.subs", "in.txt", "out.txt"},
       "",
       "out.txt",
       "\a*** Unable to open file out.txt.\n"},
      {"runhead",
       RUNHEAD_BIN,
       {},
       "New\n",
       "kvxtitle.rht",
       "\a*** Unable to open file kvxtitle.rht\n    check file permissions and quota!\n"},
      {"picswap page",
       PICSWAP_BIN,
       {},
       "y",
       "node1.newh",
       "\a*** Unable to open file node1.newh.\n"},
      {"picswap description",
       PICSWAP_BIN,
       {},
       "y",
       "img1.jpd",
       "\a*** Unable to open file img1.jpd.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto fixture = [](const TempDir& dir, const std::string& file) {
      every_writer_fixture(dir);
      write_file(dir.file(file), "old\n");
      ::chmod(dir.file(file).c_str(), 0600);
    };
    // A first run finds the looks at the name (by name, not by descriptor).
    TempDir probe;
    fixture(probe, c.file);
    RunOptions options;
    options.input = c.keys;
    std::vector<std::string> traced = {
        "-o", probe.file("calls"),           "-P", c.file, "-e", "trace=%%stat",
        "-E", "ASAN_OPTIONS=detect_leaks=0", c.exe};
    traced.insert(traced.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(run_in(probe, kStrace.c_str(), traced, options).exit_code, 0);
    int call = 0;
    int last_by_name = 0;
    std::istringstream calls(read_file(probe.file("calls")));
    for (std::string line; std::getline(calls, line);) {
      if (line.find("stat") == std::string::npos) continue;
      ++call;
      if (line.find("AT_FDCWD, \"") != std::string::npos) last_by_name = call;
    }
    ASSERT_GT(last_by_name, 0);

    TempDir dir;
    fixture(dir, c.file);
    std::vector<std::string> injected = {
        "-o", "/dev/null",
        "-P", c.file,
        "-e", "trace=%%stat",
        "-e", "inject=%%stat:error=EIO:when=" + std::to_string(last_by_name),
        "-E", "ASAN_OPTIONS=detect_leaks=0",
        c.exe};
    injected.insert(injected.end(), c.args.begin(), c.args.end());
    const RunResult r = run_in(dir, kStrace.c_str(), injected, options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir.file(c.file)), "old\n");
    struct stat st;
    ASSERT_EQ(::stat(dir.file(c.file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    for (const std::string& name : entries(dir.path())) EXPECT_NE(name[0], '.') << name;
  }
}

// A name that another user of the folder keeps swapping between a FIFO
// and a link to one of the user's files: retext writes through the FIFO
// or replaces the link, and never writes the file.
TEST(HostileFiles, ANameSwappedBetweenFifoAndLinkNeverWritesTheLinksTarget) {
  TempDir dir;
  retext_fixture(dir);
  write_file(dir.file("precious"), "precious\n");
  testsupport::NameSwapper swapper(dir.file("out"), dir.file("precious"));
  ASSERT_TRUE(swapper.ok());
  for (int i = 0; i < 60; ++i) run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "out"});
  swapper.stop();
  EXPECT_EQ(read_file(dir.file("precious")), "precious\n");
}

// ---------------------------------------------------------------------------
// Standard output that takes nothing

// Every program: a failed write to standard output ends with a line on
// standard error and an exit code that is not success (choose's is one no
// key gives); a file the run wrote stays written.
TEST(HostileOutput, FailedStandardOutputIsReported) {
  struct Case {
    const char* what;
    const char* exe;
    const char* name;  // as the program calls itself
    std::vector<std::string> args;
    std::string keys;
    int code;
  };
  const std::vector<Case> cases = {
      {"retext -v", RETEXT_BIN, "retext", {"fix.subs", "in.txt", "out.txt", "-v"}, "", 1},
      {"retext usage", RETEXT_BIN, "retext", {}, "", 1},
      {"retext error", RETEXT_BIN, "retext", {"fix.subs", "missing", "out.txt"}, "", 1},
      {"picswap", PICSWAP_BIN, "picswap", {}, "n", 1},
      {"runhead", RUNHEAD_BIN, "runhead", {}, "New\n", 1},
      {"runheadw", RUNHEADW_BIN, "runheadw", {}, "New\n", 1},
      {"choose", CHOOSE_BIN, "choose", {"yn", "Go"}, "y", 255},
      {"choose anykey", CHOOSE_BIN, "choose", {"anykey", "Go"}, "x", 255},
      {"agecheck", AGECHECK_BIN, "agecheck", {}, "", 2},
      {"sayit", SAYIT_BIN, "sayit", {"hello"}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    retext_fixture(dir);
    picswap_fixture(dir, "*\n/\nimg1.jpg\n\n\n");
    RunOptions options;
    options.input = c.keys;
    options.stdout_path = "/dev/full";
    const RunResult r = run_in(dir, c.exe, c.args, options);
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_EQ(r.err, "*** " + std::string(c.name) + ": unable to write to standard output\n");
    // A run that could not tell all puts no script in place.
    EXPECT_FALSE(file_exists(dir.file("picswap2")));
    EXPECT_FALSE(file_exists(dir.file("picswap2.bat")));
  }
  // What was written before stays: retext's output file, runhead's title.
  TempDir dir;
  retext_fixture(dir);
  RunOptions options;
  options.stdout_path = "/dev/full";
  EXPECT_EQ(run_in(dir, RETEXT_BIN, {"fix.subs", "in.txt", "out.txt", "-v"}, options).exit_code, 1);
  EXPECT_EQ(read_file(dir.file("out.txt")), kOutput);
  options.input = "New\n";
  EXPECT_EQ(run_in(dir, RUNHEAD_BIN, {}, options).exit_code, 1);
  EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), "New\n");
}

// picswap's scripts take their names only once its standard output has
// taken everything: a reader that went away before the last echo ends
// the run by SIGPIPE (or, with SIGPIPE ignored, by the failed write) and
// leaves no script.
TEST(HostileOutput, PicswapPutsNoScriptInPlaceWhenItsReaderIsGone) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE by default");
    TempDir dir;
    picswap_fixture(dir, "*\n/\nimg1.jpg\n\n\n");
    PtyOptions options;
    options.cwd = dir.path();
    options.stdout_to_closed_pipe = true;
    if (ignored) options.ignored = {SIGPIPE};
    PtyRun run(PICSWAP_BIN, {}, options);
    run.type("n");
    ASSERT_TRUE(run.wait_exit());
    if (ignored) {
      EXPECT_EQ(run.exit_code(), 1);
    } else {
      EXPECT_EQ(run.term_signal(), SIGPIPE);
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"images.pl", "picswap.ind"}));
  }
}

// ---------------------------------------------------------------------------
// Control bytes from files never reach the screen

TEST(HostileText, StoredTitleIsShownWithoutItsControlBytes) {
  const std::string stored = "A\x1b]0;owned\x07\x1b[2J B\x7f\n";
  for (const char* exe : {RUNHEAD_BIN, RUNHEADW_BIN}) {
    SCOPED_TRACE(exe);
    TempDir dir;
    write_file(dir.file("kvxtitle.rht"), stored);
    RunOptions options;
    options.input = "\n";
    const RunResult r = run_in(dir, exe, {}, options);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("A?]0;owned??[2J B?"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find_first_of("\x1b\x07\x7f"), std::string::npos) << r.out;
    // Enter on the shown default leaves the stored title as it was.
    EXPECT_EQ(read_file(dir.file("kvxtitle.rht")), stored);
  }
}

TEST(HostileText, ImageListExcerptIsShownWithoutItsControlBytes) {
  TempDir dir;
  picswap_fixture(dir, "*\n/\n\n\n");
  write_file(dir.file("images.pl"),
             "# image list\n$dir = \".\";\n\n"
             "$KEY = q/\x1b[2J\x1b]0;x\x07/;\n$cached_env_img{$key} = q|<IMG\n"
             " SRC=\"|.\"$dir\".q|img1.gif\"\n >|;\n\n1;\n");
  const RunResult r = run_in(dir, PICSWAP_BIN, {});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            "\a*** picswap: unrecognized record in images.pl: $KEY = q/?[2J?]0;x?/;\n$cache...!\n");
}

// Names, records and titles that hold escape sequences and C1 controls, in
// a byte locale and a UTF-8 one: each control shows as one "?", nothing a
// terminal acts on reaches the screen, and the files stay as they were.
TEST(HostileText, NoControlFromAFileOrANameReachesTheScreen) {
  const std::string record_of_img1 =
      "$key = q/x/;\n$cached_env_img{$key} = q|<IMG\n SRC=\"|.\"$dir\".q|img1.gif\"\n >|;\n\n";
  struct Case {
    const char* what;
    const char* exe;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    std::string keys;
    std::string shows;  // a part of the screen
  };
  const std::vector<Case> cases = {
      {"a title sequence in a jpeg name",
       PICSWAP_BIN,
       {},
       {{"picswap.ind", "*\n/\na\x1b]0;X\x07i1.jpg\n\n\n"}},
       "",
       "\a*** picswap: unsafe file name \"a?]0;X?i1.jpg\" in picswap.ind!\n"},
      {"a clear-screen sequence in a page name",
       PICSWAP_BIN,
       {},
       {{"picswap.ind", "*\n/\nimg1.jpg\n\n\nx\x1b[2J.html\n"},
        {"images.pl", "# list\n\n" + record_of_img1 + "1;\n"}},
       "y",
       "\a*** picswap: unsafe file name \"x?[2J.html\" in picswap.ind!\n"},
      {"a control file with CR LF line ends",
       PICSWAP_BIN,
       {},
       {{"picswap.ind", "*\r\n/\r\nimg1.jpg\r\n\r\n\r\n"}},
       "",
       "\a*** picswap: invalid jpeg file name \"img1.jpg?      \" in picswap.ind!\n"},
      {"U+009B in an image-list excerpt",
       PICSWAP_BIN,
       {},
       {{"picswap.ind", "*\n/\n\n\n"},
        {"images.pl",
         "# list\n\n$KEY = q/\xc2\x9b[2J/;\n$cached_env_img{$key} = q|<IMG\n"
         " SRC=\"|.\"$dir\".q|img1.gif\"\n >|;\n\n1;\n"}},
       "",
       "\a*** picswap: unrecognized record in images.pl: $KEY = q/?[2J/;\n$cached_env...!\n"},
      {"a raw 9B byte in the title, runhead",
       RUNHEAD_BIN,
       {},
       {{"kvxtitle.rht",
         "A\x9b[2J B\xc2\x9b"
         "C\n"}},
       "\n",
       "Title: A?[2J B?C"},
      {"a raw 9B byte in the title, runheadw",
       RUNHEADW_BIN,
       {},
       {{"kvxtitle.rht",
         "A\x9b[2J B\xc2\x9b"
         "C\n"}},
       "\n",
       "Title [A?[2J B?C]: "},
      {"ESC after a backslash in a substitutions file",
       RETEXT_BIN,
       {"s.subs", "in.txt", "out.txt"},
       {{"s.subs", "\\\x1b\nx\n"}, {"in.txt", "ab\n"}},
       "",
       "\a*** Illegal command \"\\?\" in file s.subs, line 1.\n"},
      {"a substitutions file name that holds ESC",
       RETEXT_BIN,
       {"a\x1b[2J", "in.txt", "out.txt"},
       {{"in.txt", "ab\n"}},
       "",
       "\a*** File not found: a?[2J.\n"},
      {"a file name that holds ESC, agecheck",
       AGECHECK_BIN,
       {"a\x1b]0;X\x07x", "b"},
       {},
       "",
       " *** agecheck: a?]0;X?x does not exist\n"},
  };
  for (const char* locale : {"C", "C.UTF-8"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + locale);
      TempDir dir;
      for (const auto& [name, content] : c.files) write_file(dir.file(name), content);
      RunOptions options;
      options.input = c.keys;
      options.locale = locale;
      const RunResult r = run_in(dir, c.exe, c.args, options);
      EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
      const std::size_t control = first_terminal_control(r.out, locale != std::string("C"));
      EXPECT_EQ(control, std::string::npos) << "at " << control << ": " << r.out;
      for (const auto& [name, content] : c.files) EXPECT_EQ(read_file(dir.file(name)), content);
    }
  }
}

// Text that is no control is shown as it was: an "é" in UTF-8 or in
// Latin-1, and a "€" on a UTF-8 screen.
TEST(HostileText, TitlesThatHoldNoControlAreShownAsBefore) {
  const struct {
    std::string stored;
    const char* locale;
    std::string shows;
  } cases[] = {
      {"caf\xc3\xa9", "C", "Title: caf\xc3\xa9"},
      {"caf\xc3\xa9", "C.UTF-8", "Title: caf\xc3\xa9"},
      {"caf\xe9", "C", "Title: caf\xe9"},
      {"caf\xe9", "C.UTF-8", "Title: caf\xc3\xa9"},
      {"5 \xe2\x82\xac", "C.UTF-8", "Title: 5 &#8364;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored + ", " + c.locale);
    TempDir dir;
    write_file(dir.file("kvxtitle.rht"), c.stored + "\n");
    RunOptions options;
    options.input = "\n";
    options.locale = c.locale;
    const RunResult r = run_in(dir, RUNHEAD_BIN, {}, options);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
  }
}

}  // namespace
