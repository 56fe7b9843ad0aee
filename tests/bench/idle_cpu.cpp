// Measures what the program costs while it waits for a key: the built zep71r runs on a
// pseudo-terminal of 80x25 (xterm-256color), gets past the title screen, and is then left alone for
// ten seconds on the channel table. It reports the CPU time used (target: at most 10 ms in those
// ten seconds, under 0.1% of one core), the wake-ups per second (each return of its wait in
// poll() is a voluntary context switch: /proc/PID/status voluntary_ctxt_switches over the same
// ten seconds) and its peak resident memory (VmHWM) at the end.
//
// Usage: bench_idle_cpu ABSOLUTE-PATH-OF-zep71r [seconds]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_figures.h"
#include "pty_program.h"

// CPU time of the process in milliseconds, from the scheduler's nanosecond account.
static double cpuMillis(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long runNanos = 0;
  in >> runNanos;
  return static_cast<double>(runNanos) / 1e6;
}

// A number of /proc/PID/status ("voluntary_ctxt_switches", "VmHWM" in kB); -1 when missing.
static long statusNumber(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ABSOLUTE-PATH-OF-zep71r [seconds]\n", argv[0]);
    return 2;
  }
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  PtyProgram program;
  if (!startPtyProgram(&program, argv[1], "xterm-256color", nullptr) ||
      !answerTerminalQuery(&program, TERMINAL_XTERM, 10) || !waitForOutput(&program, "HALVERN", 10)) {
    std::fprintf(stderr, "the title screen did not appear\n");
    stopPtyProgram(&program);
    return 1;
  }
  sendInput(&program, "\r");
  drainOutput(&program, 1);
  const double before = cpuMillis(program.pid);
  const long switchesBefore = statusNumber(program.pid, "voluntary_ctxt_switches");
  drainOutput(&program, seconds);
  const double used = cpuMillis(program.pid) - before;
  const double wakeUps =
      static_cast<double>(statusNumber(program.pid, "voluntary_ctxt_switches") - switchesBefore) / seconds;
  const long peakKb = statusNumber(program.pid, "VmHWM");
  std::printf(
      "idle CPU while waiting for a key: %.1f ms over %d s (%.3f%% of one core; target at most %.0f ms)\n",
      used, seconds, used / (10.0 * seconds), 1.0 * seconds);
  std::printf("wake-ups while waiting: %.1f per second (voluntary context switches)\n", wakeUps);
  std::printf("peak resident memory on the channel table: %ld kB (VmHWM)\n", peakKb);
  printFigure("idle_cpu_ms_per_10s", used * 10.0 / seconds);
  printFigure("idle_wakeups_per_second", wakeUps);
  printFigure("idle_peak_rss_kb", static_cast<double>(peakKb));
  stopPtyProgram(&program);
  return 0;
}
