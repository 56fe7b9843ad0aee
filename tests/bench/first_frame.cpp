// The time from starting the built program to its first frame (the title screen's "Press any key
// to start." arriving on the terminal), on a pseudo-terminal of 80x25 that answers the start-up
// keyboard-protocol query as kitty does, as xterm does (the device attributes only), or never.
// The time until the title's note of the lone-Alt substitute ("F12 = Alt") arrives is shown too:
// it is drawn once the answer (or the end of the wait for it) says no lone Alt can be reported, so
// it comes after the answer of xterm, at the end of the wait on the silent terminal, and never on
// kitty. Each figure is the median of the starts, in one directory whose data tree a first start
// made.
// Goal: the first frame in under 20 ms with a terminal that never answers.
//
// Usage: bench_first_frame ABSOLUTE-PATH-OF-zep71r [STARTS]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_measures.h"
#include "pty_program.h"

namespace {
struct StartTimes {
  double firstFrame;  // milliseconds to the title screen; -1 when it did not come
  double note;        // milliseconds to the F12 note; -1 when it did not come within a second
};
}  // namespace

static StartTimes oneStart(const char* program, const std::string& dir, TerminalAnswer answer) {
  PtyProgram p;
  p.dir = dir;
  StartTimes times{-1, -1};
  const auto start = std::chrono::steady_clock::now();
  if (startPtyProgram(&p, program, "xterm-256color", nullptr) && answerTerminalQuery(&p, answer, 5) &&
      waitForOutput(&p, "Press any key to start.", 5)) {
    times.firstFrame = benchMillisSince(start);
    if (waitForOutput(&p, "F12 = Alt", 1)) times.note = benchMillisSince(start);
  }
  p.dir.clear();  // kept for the next start
  stopPtyProgram(&p);
  return times;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ABSOLUTE-PATH-OF-zep71r [STARTS]\n", argv[0]);
    return 2;
  }
  const int starts = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 7;
  char made[] = "/tmp/zep71r-bench-XXXXXX";
  if (!mkdtemp(made)) return 1;
  const std::string dir = made;
  oneStart(argv[1], dir, TERMINAL_XTERM);  // the first start makes the data tree and copies the help file
  const struct {
    TerminalAnswer answer;
    const char* name;
    const char* figure;
  } kinds[] = {{TERMINAL_KITTY, "a terminal that answers as kitty does", "kitty"},
               {TERMINAL_XTERM, "a terminal that answers as xterm does", "xterm"},
               {TERMINAL_SILENT, "a terminal that never answers", "silent"}};
  std::printf("time to the first frame, median of %d starts (goal: under 20 ms with the silent terminal):\n",
              starts);
  int failed = 0;
  for (const auto& kind : kinds) {
    std::vector<double> frames, notes;
    for (int i = 0; i < starts; ++i) {
      const StartTimes t = oneStart(argv[1], dir, kind.answer);
      if (t.firstFrame < 0) {
        std::fprintf(stderr, "the title screen did not appear (%s)\n", kind.name);
        ++failed;
        continue;
      }
      frames.push_back(t.firstFrame);
      if (t.note >= 0) notes.push_back(t.note);
    }
    std::printf("  %-38s first frame %6.1f ms", kind.name, benchMedian(frames));
    if (notes.empty())
      std::printf(", no F12 note\n");
    else
      std::printf(", F12 note at %6.1f ms (%zu of %zu starts)\n", benchMedian(notes), notes.size(),
                  frames.size());
    printFigure((std::string("first_frame_ms_") + kind.figure).c_str(), benchMedian(frames));
    if (!notes.empty()) printFigure((std::string("f12_note_ms_") + kind.figure).c_str(), benchMedian(notes));
  }
  std::filesystem::remove_all(dir);
  return failed == 0 ? 0 : 1;
}
