// Measures the bench station: `zep71r station FILE --verify` on one zep71r-radiosim port whose
// radio is plugged (SIGUSR2) and unplugged (SIGUSR1) again and again. Reports the CPU time and
// wake-ups of the station while it waits on an empty port (its parent and its port's process over
// 10 s), and, as medians of RUNS radios, the time from a radio plugged to its work beginning (the
// radio answered), from plugged to its summary line (written and read back at 9,600 baud), and from
// unplugged to the station seeing it gone (two identification requests unanswered).
//
// Usage: bench_station [PATH-OF-zep71r PATH-OF-zep71r-radiosim]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_measures.h"
#include "bench_processes.h"

static constexpr int RUNS = 5;
static constexpr int WAITING_SECONDS = 10;
static constexpr double LINE_TIMEOUT_MS = 30000;
static constexpr int PLUG_STEP_MS = 110;  // each radio is plugged this much later after the last went away

// A process with its standard output and error on a pipe the benchmark reads.
struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string pending;  // bytes read and not yet taken as lines
};

static Child start(const std::vector<std::string>& words) {
  Child child;
  int ends[2];
  if (pipe(ends) != 0) return child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[0]);
    close(ends[1]);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(ends[1]);
  child.out = ends[0];
  return child;
}

// The next line of the child that holds `text`: false after the time-out or the child's end.
static bool waitLine(Child* child, const char* text, std::string* line = nullptr) {
  const auto began = std::chrono::steady_clock::now();
  for (;;) {
    for (size_t end; (end = child->pending.find('\n')) != std::string::npos;) {
      const std::string found = child->pending.substr(0, end);
      child->pending.erase(0, end + 1);
      if (found.find(text) == std::string::npos) continue;
      if (line) *line = found;
      return true;
    }
    const double left = LINE_TIMEOUT_MS - benchMillisSince(began);
    if (left <= 0) return false;
    pollfd p{child->out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(child->out, buffer, sizeof buffer);
    if (n <= 0) return false;
    child->pending.append(buffer, static_cast<size_t>(n));
  }
}

static void stop(Child* child, int signal) {
  if (child->pid <= 0) return;
  kill(child->pid, signal);
  waitpid(child->pid, nullptr, 0);
  if (child->out >= 0) close(child->out);
  child->pid = -1;
}

// The port's process of the station: its only child.
static pid_t portProcess(pid_t station) {
  const std::string path =
      "/proc/" + std::to_string(station) + "/task/" + std::to_string(station) + "/children";
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  int pid = -1;
  if (std::fscanf(file, "%d", &pid) != 1) pid = -1;
  std::fclose(file);
  return pid;
}

int main(int argc, char** argv) {
  const std::string program = argc > 2 ? argv[1] : ZEP_PROGRAM;
  const std::string radiosim = argc > 2 ? argv[2] : ZEP_RADIOSIM;
  char pattern[] = "/tmp/zep71r-bench-station-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  const std::string file = dir + "/FLEET.DAT";
  Child sim = start({radiosim, "--paced"});
  std::string device;
  bool ok = sim.pid > 0 && waitLine(&sim, "/dev/", &device);
  Child read = ok ? start({program, "read", "--port", device, "-o", file}) : Child{};
  int status = 0;
  if (read.pid > 0) waitpid(read.pid, &status, 0);
  ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (read.out >= 0) close(read.out);
  Child station;
  if (ok) {
    kill(sim.pid, SIGUSR1);  // the port waits with no radio on it
    station = start({program, "station", file, "--port", device, "--verify"});
    ok = waitLine(&station, "waiting for a radio");
  }
  if (ok) {
    const pid_t port = portProcess(station.pid);
    const double cpuBefore = benchCpuMillis(station.pid) + benchCpuMillis(port);
    const long wakeBefore = benchStatusNumber(port, "voluntary_ctxt_switches");
    sleep(WAITING_SECONDS);
    const double cpu = benchCpuMillis(station.pid) + benchCpuMillis(port) - cpuBefore;
    const long wakes = benchStatusNumber(port, "voluntary_ctxt_switches") - wakeBefore;
    std::printf(
        "waiting on an empty port for %d s: %.1f ms of CPU (parent and port), %.1f wake-ups per second\n",
        WAITING_SECONDS, cpu, static_cast<double>(wakes) / WAITING_SECONDS);
    printFigure("station_waiting_cpu_ms_per_10s", cpu * 10 / WAITING_SECONDS);
    printFigure("station_waiting_wakeups_per_second", static_cast<double>(wakes) / WAITING_SECONDS);

    std::vector<double> found, done, gone;
    for (int run = 0; run < RUNS && ok; ++run) {
      // Plugged at another moment of the requests' round each time.
      usleep(static_cast<useconds_t>(run * PLUG_STEP_MS * 1000));
      const auto plugged = std::chrono::steady_clock::now();
      kill(sim.pid, SIGUSR2);
      ok = waitLine(&station, "answered");
      found.push_back(benchMillisSince(plugged));
      ok = ok && waitLine(&station, "\tdone\t");
      done.push_back(benchMillisSince(plugged));
      const auto unplugged = std::chrono::steady_clock::now();
      kill(sim.pid, SIGUSR1);
      ok = ok && waitLine(&station, "went away");
      gone.push_back(benchMillisSince(unplugged));
    }
    if (ok) {
      std::printf("%d radios plugged and unplugged, replies paced at 9600 baud (medians):\n", RUNS);
      std::printf("  plugged to its work begun: %.0f ms (an identification request every 500 ms at most)\n",
                  benchMedian(found));
      std::printf("  plugged to written and read back: %.3f s\n", benchMedian(done) / 1000);
      std::printf("  unplugged to seen gone: %.0f ms (two requests unanswered)\n", benchMedian(gone));
      printFigure("station_plug_to_work_ms", benchMedian(found));
      printFigure("station_radio_seconds", benchMedian(done) / 1000);
      printFigure("station_unplug_to_gone_ms", benchMedian(gone));
    }
  }
  if (!ok) std::fprintf(stderr, "bench_station: the station or its radio simulator did not go as planned\n");
  stop(&station, SIGINT);
  stop(&sim, SIGTERM);
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
