// The window backend's start and idle cost on an X display of its own (Xvfb): the time from
// starting `zep71r --window` to the first frame (the window mapped, then the title screen
// readable in its pixels), and the CPU time it uses while it waits for a key on the channel
// table. Target for the idle time: at most 10 ms of CPU in ten seconds (under 0.1% of one core),
// the same as on a terminal.
//
// Usage: bench_window ABSOLUTE-PATH-OF-zep71r [seconds]
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench_figures.h"
#include "bench_measures.h"
#include "x/window_screen.h"
#include "x/x_session.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ABSOLUTE-PATH-OF-zep71r [seconds]\n", argv[0]);
    return 2;
  }
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  XSession x;
  std::string why;
  if (!startXSession(&x, 1600, 1200, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t program = startXProgram(&x, {argv[1], "--window", "--quiet"});
  unsigned long window = 0;
  double mapped = -1, firstFrame = -1;
  WindowScreen screen;
  while (benchMillisSince(start) < 20000 && firstFrame < 0) {
    if (mapped < 0) {
      int l, t, w, h;
      if (findXWindow(&x, "ZEP-71R", &window) && xWindowGeometry(&x, window, &l, &t, &w, &h))
        mapped = benchMillisSince(start);
    } else if (readWindowScreen(&x, window, &screen, &why) && windowScreenContains(screen, "Press any key")) {
      firstFrame = benchMillisSince(start);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (firstFrame < 0) {
    std::fprintf(stderr, "the title screen did not appear\n");
    kill(program, SIGTERM);
    stopXSession(&x);
    return 1;
  }
  auto readStart = std::chrono::steady_clock::now();
  readWindowScreen(&x, window, &screen, &why);
  std::printf(
      "window mapped after %.0f ms; first frame (the title screen readable) after %.0f ms "
      "(one reading of the screen, included, takes %.0f ms)\n",
      mapped, firstFrame, benchMillisSince(readStart));
  printFigure("window_first_frame_ms", firstFrame);

  runXdotool(&x, "windowfocus --sync " + std::to_string(window));
  runXdotool(&x, "key Return");
  waitUntil(
      [&] { return readWindowScreen(&x, window, &screen, &why) && windowScreenContains(screen, "Alt:Menu"); },
      10);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  double before = benchCpuMillis(program);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  double used = benchCpuMillis(program) - before;
  std::printf(
      "idle CPU while waiting for a key: %.1f ms over %d s (%.3f%% of one core; target at most %.0f ms)\n",
      used, seconds, used / (10.0 * seconds), 1.0 * seconds);
  printFigure("window_idle_cpu_ms_per_10s", used * 10.0 / seconds);
  kill(program, SIGTERM);
  waitpid(program, nullptr, 0);
  stopXSession(&x);
  return 0;
}
