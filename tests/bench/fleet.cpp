// Measures a fleet: `zep71r read` and `zep71r write --verify` of eight and of sixty-four emulated
// radios at once against the same verb on one, each radio a zep71r-radiosim process on a
// pseudo-terminal paced at the 9600-baud wire rate both ways. Reports each time (the median of
// RUNS runs) and the ratios time for eight / time for one (goal: at most 1.2) and time for
// sixty-four / time for one (goal: at most 1.1).
//
// Usage: bench_fleet [PATH-OF-zep71r PATH-OF-zep71r-radiosim]
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_measures.h"
#include "bench_processes.h"

static constexpr int RADIOS = 64;
static constexpr int FLEETS[] = {8, 64};  // the fleets measured against one radio
static constexpr int RUNS = 3;

// The median time of a verb on the first `count` radios.
static double timeVerb(const std::string& program, std::vector<std::string> head,
                       const std::vector<BenchRadio>& radios, int count) {
  for (int i = 0; i < count; ++i) {
    head.push_back("--port");
    head.push_back(radios[static_cast<size_t>(i)].device);
  }
  std::vector<double> times;
  for (int run = 0; run < RUNS; ++run) {
    double t = benchRunProgram(program, head);
    if (t < 0) {
      std::fprintf(stderr, "bench_fleet: zep71r %s failed\n", head[0].c_str());
      return -1;
    }
    times.push_back(t);
  }
  return benchMedian(times);
}

int main(int argc, char** argv) {
  const std::string program = argc > 2 ? argv[1] : ZEP_PROGRAM;
  const std::string radiosim = argc > 2 ? argv[2] : ZEP_RADIOSIM;
  char pattern[] = "/tmp/zep71r-bench-fleet-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  std::vector<BenchRadio> radios(RADIOS);
  bool started = true;
  for (BenchRadio& radio : radios) started = benchStartRadio(radiosim, {}, &radio) && started;
  if (started) {
    const std::string file = dir + "/FLEET.DAT";
    benchRunProgram(program, {"read", "--port", radios[0].device, "-o", file});
    std::printf("emulated radios on pseudo-terminals, paced at 9600 baud both ways; median of %d runs\n",
                RUNS);
    struct Verb {
      const char* what;
      const char* figure;  // fleet_FIGURE_ratio
      std::vector<std::string> head;
    };
    const std::vector<Verb> verbs = {{"read", "read", {"read", "-o", dir}},
                                     {"write --verify", "write_verify", {"write", file, "--verify"}}};
    for (const Verb& verb : verbs) {
      const double one = timeVerb(program, verb.head, radios, 1);
      if (one <= 0) continue;
      std::printf("  %-15s one radio %.3f s\n", verb.what, one);
      for (int fleet : FLEETS) {
        const double many = timeVerb(program, verb.head, radios, fleet);
        if (many <= 0) continue;
        std::printf("  %-15s %2d radios %.3f s: ratio %.3f (goal: at most %s)\n", verb.what, fleet, many,
                    many / one, fleet == 8 ? "1.2" : "1.1");
        printFigure(
            (std::string("fleet") + (fleet == 8 ? "" : std::to_string(fleet)) + "_" + verb.figure + "_ratio")
                .c_str(),
            many / one);
      }
    }
  } else {
    std::fprintf(stderr, "bench_fleet: the radio simulators did not start\n");
  }
  // All are told to stop before the first is waited for, so they end together.
  for (const BenchRadio& radio : radios)
    if (radio.pid > 0) kill(radio.pid, SIGTERM);
  for (BenchRadio& radio : radios) benchStopRadio(&radio);
  std::filesystem::remove_all(dir);
  return started ? 0 : 1;
}
