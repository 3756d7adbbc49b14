// SPDX-License-Identifier: MIT
// bench_cpu_time ROUNDS program [argument ...]
//
// Runs the program ROUNDS times, its standard output on /dev/null, and
// prints the least CPU time (user and system) that one run took, in
// nanoseconds, as the kernel accounts it for the child (wait4's rusage,
// kept to the microsecond). The shell's time keyword gives whole
// milliseconds, too coarse for a run of one or two. Ends with 1, printing
// nothing, when a run fails.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long nanoseconds(const timeval& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + static_cast<long long>(t.tv_usec) * 1000;
}

// One run's CPU time, or -1 when it could not be started or failed.
long long one_run(char** argv) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: bench_cpu_time ROUNDS program [argument ...]\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  long long best = -1;
  for (int r = 0; r < rounds; ++r) {
    const long long t = one_run(argv + 2);
    if (t < 0) return 1;
    if (best < 0 || t < best) best = t;
  }
  std::printf("%lld\n", best);
  return 0;
}
