// SPDX-License-Identifier: MIT
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/openpty.h"
#include "tests/support/run.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Counted on the steady clock, so a change of the system time neither stretches nor cuts a wait.
// The loops test the deadline before each round: a timeout of 0 gives false without looking once.
Clock::time_point deadline_after(int timeout_ms) {
  return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

// Waits until the program writes to the terminal, or 5 ms at most: the
// mode words change without any output, so they are read again after it.
void wait_for_output(int master) {
  struct pollfd fd = {master, POLLIN, 0};
  // The result is not needed: after output, a timeout or an interrupting signal alike, the
  // caller's loop looks again.
  poll(&fd, 1, 5);
}

// The shell of PtyOptions::job_control, in the session leader: runs the
// program as its foreground job and never returns.
[[noreturn]] void run_as_job(const std::string& exe, const std::vector<std::string>& args,
                             const std::vector<int>& ignored) {
  const pid_t job = fork();
  if (job < 0) _exit(126);
  if (job == 0) {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);  // a group not yet in the foreground takes the terminal
    if (tcsetpgrp(0, getpid()) != 0) _exit(126);
    // Ignored signals stay ignored across exec, so this is undone before the loop below, which may
    // still ignore SIGTTOU if the test lists it.
    signal(SIGTTOU, SIG_DFL);
    for (int sig : ignored) signal(sig, SIG_IGN);
    exec_program(exe, args);
  }
  // Parent and child both set the group, so it exists whichever of them runs first; the call that
  // comes second changes nothing.
  setpgid(job, job);
  signal(SIGTTOU, SIG_IGN);  // the shell's own terminal writes and settings
  auto say = [](const char* text) {
    if (write(1, text, std::strlen(text)) < 0) _exit(126);
  };
  for (;;) {
    int status = 0;
    // WUNTRACED makes waitpid return when the job stops as well as when it ends.
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(126);
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
      // The shell dies of the job's own signal, so wait_exit sees it as if there were no shell
      // between: a job ended by SIGTERM gives term_signal_ SIGTERM. The exit is reached only if
      // raise did not end the shell.
      signal(WTERMSIG(status), SIG_DFL);
      raise(WTERMSIG(status));
      _exit(126);
    }
    if (!WIFSTOPPED(status)) continue;
    tcsetpgrp(0, getpgrp());
    say("\n[stopped]\n");
    std::string line;
    for (;;) {
      char ch = 0;
      // One byte at a time, so that keys typed after the "fg" line stay in the terminal for the
      // program.
      const ssize_t n = read(0, &ch, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(126);
      if (ch != '\n') {
        line += ch;
        continue;
      }
      if (line == "fg") break;
      say("?\n");
      line.clear();
    }
    // The terminal goes over before SIGCONT, so the job wakes up in the foreground; the negative
    // number reaches its whole group.
    tcsetpgrp(0, job);
    kill(-job, SIGCONT);
  }
}

}  // namespace

bool same_settings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PtyRun::PtyRun(const std::string& exe, const std::vector<std::string>& args,
               const PtyOptions& options) {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  before_ = settings();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(master_);
    // Starts a new session with the slave as its controlling terminal and as descriptors 0, 1 and
    // 2.
    if (login_tty(slave_) != 0) _exit(126);
    // The test process may ignore some (SIGPIPE); the program must not
    // inherit that unless asked to.
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    // With job control, run_as_job ignores these in the job alone, not in the shell.
    if (!options.job_control) {
      for (int sig : options.ignored) signal(sig, SIG_IGN);
    }
    // The signal mask passes through fork and exec, so one blocked in the test would stay blocked
    // in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.stdout_to_closed_pipe) {
      int fds[2];
      if (pipe(fds) != 0 || dup2(fds[1], 1) != 1) _exit(126);
      // With the only read end closed, a write to standard output raises SIGPIPE, or fails with
      // EPIPE where that is ignored.
      close(fds[0]);
      close(fds[1]);
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    setenv("LC_ALL", options.locale.c_str(), 1);
    if (options.faults_by_default) {
      const char* const given = getenv("ASAN_OPTIONS");
      // Options already set are kept in front: "a=1" becomes "a=1:handle_segv=0:...".
      std::string asan = given == nullptr ? "" : std::string(given) + ":";
      asan += "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
      setenv("ASAN_OPTIONS", asan.c_str(), 1);
    }
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // signals that dump core leave none
    if (options.job_control) run_as_job(exe, args, options.ignored);
    exec_program(exe, args);
  }
  // Without O_NONBLOCK the read in drain would block once the output ran out, and no deadline
  // would be checked.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyRun::~PtyRun() {
  // wait_exit sets pid_ to -1 once it has collected the program, so a number the system may have
  // given away again is not killed.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

struct termios PtyRun::settings() const {
  struct termios t;
  // Asked of the slave, which the test holds open, so this works after the program has ended too.
  if (tcgetattr(slave_, &t) != 0) throw std::runtime_error("tcgetattr failed");
  return t;
}

void PtyRun::drain() {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n > 0) {
      screen_.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // nothing more for now
    }
  }
}

bool PtyRun::wait_for_key_mode(int timeout_ms) {
  const auto deadline = deadline_after(timeout_ms);
  while (Clock::now() < deadline) {
    drain();
    const struct termios t = settings();
    if ((t.c_lflag & (ICANON | ECHO)) == 0) return true;
    wait_for_output(master_);
  }
  return false;
}

bool PtyRun::wait_for_screen(const std::string& bytes, int timeout_ms) {
  const auto deadline = deadline_after(timeout_ms);
  while (Clock::now() < deadline) {
    drain();
    // The whole screen must match, not just its start: once a wrong or extra byte has arrived, the
    // wait runs to its deadline.
    if (screen_ == bytes) return true;
    wait_for_output(master_);
  }
  return false;
}

void PtyRun::type(const std::string& keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    // The terminal may take only part of the keys at once; done marks where the next write goes
    // on.
    const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      throw std::runtime_error("typing on the terminal failed");
    }
  }
}

// Under job_control pid_ is the shell, so the signal goes there and not to the program.
void PtyRun::send_signal(int sig) { kill(pid_, sig); }

bool PtyRun::wait_exit(int timeout_ms) {
  const auto deadline = deadline_after(timeout_ms);
  while (Clock::now() < deadline) {
    drain();
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // Bytes written between the drain above and the program's end are still in the terminal;
      // without this second drain they would be missing from screen_.
      drain();
      if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) term_signal_ = WTERMSIG(status);
      return true;
    }
    wait_for_output(master_);
  }
  return false;
}

}  // namespace testsupport
