// Measures the time from starting the built zep71r on a pseudo-terminal of 80x25 to its first
// frame (the title screen's text arriving), for three terminals: one that answers no query, one
// that answers the device attributes only (as xterm does), and one that answers as a kitty
// terminal; each figure is the median of the runs. For the silent terminal the time until the
// note of the lone-Alt substitute arrives is shown too: it can only be drawn once the wait for
// the keyboard query's answer has ended.
// Target: the first frame in under 20 ms with the silent terminal.
//
// Usage: bench_first_frame ABSOLUTE-PATH-OF-zep71r [runs]
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_program.h"

namespace {
struct Terminal {
  const char* what;
  const char* answer;  // written once the device attributes query has come; nullptr: none
};

struct Times {
  double firstFrame;  // milliseconds to the title's text
  double note;        // milliseconds to the lone-Alt note; -1 when it did not come
};
}  // namespace

static double millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One start: reads what the program sends, answers the query as the terminal would, and notes
// when the title and the note arrive (the note is waited for at most a second).
static bool timeOneStart(const char* program, const Terminal& terminal, Times* times) {
  PtyProgram p;
  auto start = std::chrono::steady_clock::now();
  if (!startPtyProgram(&p, program, "xterm-256color", nullptr)) return false;
  bool answered = false;
  times->firstFrame = -1;
  times->note = -1;
  while (millisSince(start) < 5000) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(p.master, &set);
    timeval tv{0, 2000};
    if (select(p.master + 1, &set, nullptr, nullptr, &tv) > 0) {
      char buffer[8192];
      ssize_t n = read(p.master, buffer, sizeof buffer);
      if (n <= 0) break;
      p.seen.append(buffer, static_cast<size_t>(n));
    }
    if (!answered && terminal.answer != nullptr && p.seen.find("\x1b[c") != std::string::npos) {
      sendInput(&p, terminal.answer);
      answered = true;
    }
    if (times->firstFrame < 0 && p.seen.find("HALVERN") != std::string::npos)
      times->firstFrame = millisSince(start);
    if (times->note < 0 && p.seen.find("F12 = Alt") != std::string::npos) times->note = millisSince(start);
    if (times->firstFrame >= 0 && (times->note >= 0 || millisSince(start) > times->firstFrame + 1000)) break;
  }
  stopPtyProgram(&p);
  return times->firstFrame >= 0;
}

static double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ABSOLUTE-PATH-OF-zep71r [runs]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
  const Terminal terminals[] = {
      {"answers no query", nullptr},
      {"answers as xterm (device attributes)", "\x1b[?62;22c"},
      {"answers as kitty", "\x1b[?0u\x1b[?62;22c"},
  };
  std::printf(
      "time to the first frame, median of %d starts (target: under 20 ms with the silent terminal):\n", runs);
  for (const Terminal& terminal : terminals) {
    std::vector<double> frames, notes;
    for (int i = 0; i < runs; ++i) {
      Times t;
      if (!timeOneStart(argv[1], terminal, &t)) {
        std::fprintf(stderr, "the title screen did not appear (%s)\n", terminal.what);
        return 1;
      }
      frames.push_back(t.firstFrame);
      if (t.note >= 0) notes.push_back(t.note);
    }
    std::printf("  %-38s first frame %6.1f ms", terminal.what, median(frames));
    if (notes.empty())
      std::printf(", no F12 note\n");
    else
      std::printf(", F12 note at %6.1f ms (%zu of %d starts)\n", median(notes), notes.size(), runs);
  }
  return 0;
}
