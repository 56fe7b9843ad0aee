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

#ifndef ZEP_PROGRAM
#define ZEP_PROGRAM "zep71r"
#endif
#ifndef ZEP_RADIOSIM
#define ZEP_RADIOSIM "zep71r-radiosim"
#endif

static constexpr int RADIOS = 64;
static constexpr int FLEETS[] = {8, 64};  // the fleets measured against one radio
static constexpr int RUNS = 3;

struct Radio {
  pid_t pid;
  std::string device;
};

// A radio simulator on a new pseudo-terminal: its process and the device it printed.
static bool startRadio(const std::string& radiosim, Radio* radio) {
  int out[2];
  if (pipe(out) != 0) return false;
  radio->pid = fork();
  if (radio->pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(radiosim.c_str(), "zep71r-radiosim", nullptr);
    _exit(127);
  }
  close(out[1]);
  char line[256];
  ssize_t n = read(out[0], line, sizeof line - 1);
  close(out[0]);
  if (n <= 1) return false;
  line[n] = '\0';
  radio->device = std::string(line, static_cast<size_t>(n) - 1);
  return true;
}

// The program with these arguments, its output kept away: seconds it took, or -1 when it failed.
static double timeRun(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double elapsed = benchMillisSince(start) / 1000;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

// The median time of a verb on the first `count` radios.
static double timeVerb(const std::string& program, std::vector<std::string> head,
                       const std::vector<Radio>& radios, int count) {
  for (int i = 0; i < count; ++i) {
    head.push_back("--port");
    head.push_back(radios[static_cast<size_t>(i)].device);
  }
  std::vector<double> times;
  for (int run = 0; run < RUNS; ++run) {
    double t = timeRun(program, head);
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
  std::vector<Radio> radios(RADIOS);
  bool started = true;
  for (Radio& radio : radios) started = startRadio(radiosim, &radio) && started;
  if (started) {
    const std::string file = dir + "/FLEET.DAT";
    timeRun(program, {"read", "--port", radios[0].device, "-o", file});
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
  for (const Radio& radio : radios)
    if (radio.pid > 0) kill(radio.pid, SIGTERM);
  for (const Radio& radio : radios)
    if (radio.pid > 0) waitpid(radio.pid, nullptr, 0);
  std::filesystem::remove_all(dir);
  return started ? 0 : 1;
}
