// The time from starting the built program to its first frame (the title screen's "Press any key
// to start." arriving on the terminal), on a pseudo-terminal of 80x25 that answers the start-up
// keyboard-protocol query as kitty does, as xterm does (the device attributes only), or never.
// Each figure is the median of RUNS starts in one directory whose data tree a first start made.
// Goal: under 20 ms with a terminal that never answers.
//
// Usage: bench_first_frame ABSOLUTE-PATH-OF-zep71r
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "pty_program.h"

static constexpr int RUNS = 7;

// Milliseconds from the start to the first frame, or -1 when it did not come.
static double oneStart(const char* program, const std::string& dir, TerminalAnswer answer) {
  PtyProgram p;
  p.dir = dir;
  const auto start = std::chrono::steady_clock::now();
  double millis = -1;
  if (startPtyProgram(&p, program, "xterm-256color", nullptr) &&
      (answer == TERMINAL_SILENT || answerTerminalQuery(&p, answer, 5)) &&
      waitForOutput(&p, "Press any key to start.", 5))
    millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  p.dir.clear();  // kept for the next start
  stopPtyProgram(&p);
  return millis;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ABSOLUTE-PATH-OF-zep71r\n", argv[0]);
    return 2;
  }
  char made[] = "/tmp/zep71r-bench-XXXXXX";
  if (!mkdtemp(made)) return 1;
  const std::string dir = made;
  oneStart(argv[1], dir, TERMINAL_XTERM);  // the first start makes the data tree and copies the help file
  const struct {
    TerminalAnswer answer;
    const char* name;
    const char* figure;
  } kinds[] = {{TERMINAL_KITTY, "a terminal that answers as kitty does", "first_frame_ms_kitty"},
               {TERMINAL_XTERM, "a terminal that answers as xterm does", "first_frame_ms_xterm"},
               {TERMINAL_SILENT, "a terminal that never answers", "first_frame_ms_silent"}};
  int failed = 0;
  for (const auto& kind : kinds) {
    std::vector<double> times;
    for (int i = 0; i < RUNS; ++i) times.push_back(oneStart(argv[1], dir, kind.answer));
    std::sort(times.begin(), times.end());
    const double median = times[RUNS / 2];
    if (times.front() < 0) ++failed;
    std::printf("first frame with %s: %.1f ms (median of %d; %.1f to %.1f)\n", kind.name, median, RUNS,
                times.front(), times.back());
    printFigure(kind.figure, median);
  }
  std::filesystem::remove_all(dir);
  return failed == 0 ? 0 : 1;
}
