// Measures the CPU time the program uses while it waits for a key: the built zep71r runs on a
// pseudo-terminal of 80x25, gets past the title screen, and is then left alone for ten seconds.
// Target: at most 10 ms of CPU time in those ten seconds (under 0.1% of one core).
//
// Usage: bench_idle_cpu ABSOLUTE-PATH-OF-zep71r [seconds]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "pty_program.h"

// CPU time of the process in milliseconds, from the scheduler's nanosecond account.
static double cpuMillis(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long runNanos = 0;
  in >> runNanos;
  return static_cast<double>(runNanos) / 1e6;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ABSOLUTE-PATH-OF-zep71r [seconds]\n", argv[0]);
    return 2;
  }
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  PtyProgram program;
  if (!startPtyProgram(&program, argv[1], "xterm-256color", nullptr) ||
      !waitForOutput(&program, "HALVERN", 10)) {
    std::fprintf(stderr, "the title screen did not appear\n");
    stopPtyProgram(&program);
    return 1;
  }
  sendInput(&program, "\r");
  drainOutput(&program, 1);
  double before = cpuMillis(program.pid);
  drainOutput(&program, seconds);
  double used = cpuMillis(program.pid) - before;
  std::printf(
      "idle CPU while waiting for a key: %.1f ms over %d s (%.3f%% of one core; target at most %.0f ms)\n",
      used, seconds, used / (10.0 * seconds), 1.0 * seconds);
  stopPtyProgram(&program);
  return 0;
}
