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
#include <string>

#include "bench_figures.h"
#include "bench_measures.h"
#include "pty_program.h"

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
  const double before = benchCpuMillis(program.pid);
  const long switchesBefore = benchStatusNumber(program.pid, "voluntary_ctxt_switches");
  drainOutput(&program, seconds);
  const double used = benchCpuMillis(program.pid) - before;
  const double wakeUps =
      static_cast<double>(benchStatusNumber(program.pid, "voluntary_ctxt_switches") - switchesBefore) /
      seconds;
  const long peakKb = benchStatusNumber(program.pid, "VmHWM");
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
