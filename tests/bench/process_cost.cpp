// What a process of the program costs besides its work: the time from starting `zep71r
// --version` to its end (the median of RUNS starts; goal: at most 2 ms), the shared objects it
// loads, and the peak resident memory of --version and of each verb (goal: at most 4 MB for a
// verb): read and write --verify against a radio simulator (the verbs' processes: a fleet's parent
// and its child, the larger counted), info (as text and as JSON), export, import, diff, ports,
// identify and models, and dump and build, which load the YAML reader's module. Each memory figure
// is the median of five runs.
//
// Usage: bench_process_cost [PATH-OF-zep71r PATH-OF-zep71r-radiosim] [RUNS]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_measures.h"
#include "bench_processes.h"

extern char** environ;

static constexpr int MEMORY_RUNS = 5;

namespace {

struct Run {
  double millis;  // from the start to the end; -1 when it did not run or failed
  long peakKb;    // the largest resident memory of the process and its children (ru_maxrss)
};

// The program with these arguments, its output thrown away, in `dir`, with `environment` added.
// Started with posix_spawn, which is quickest, for the time; with fork for the memory: a child that
// shares its parent's memory until the exec (as posix_spawn's does) has the parent's resident pages
// counted in its peak, while a forked one has only its own copy, which is far smaller than the
// program (the figure of /bin/true shows it).
Run runProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& dir,
               bool forMemory, const std::vector<std::string>& environment = {}) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env(environment);
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (forMemory) {
    pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      if (chdir(dir.c_str()) != 0) _exit(127);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  } else {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  int status = 0;
  rusage usage{};
  if (pid > 0) wait4(pid, &status, 0, &usage);
  const double millis = benchMillisSince(start);
  const bool done = pid > 0 && WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
  return Run{done ? millis : -1, usage.ru_maxrss};
}

// The shared objects a run of the program loads, as the dynamic loader reports them.
std::set<std::string> loadedObjects(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& dir) {
  const std::string prefix = dir + "/loader";
  runProgram(program, arguments, dir, false, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + prefix});
  std::set<std::string> objects;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("loader.", 0) != 0) continue;
    std::ifstream in(entry.path());
    const std::string marker = "file=", made = "generating link map";
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(marker);
      if (at == std::string::npos || line.find(made) == std::string::npos) continue;
      objects.insert(line.substr(at + marker.size(), line.find(' ', at) - at - marker.size()));
    }
    std::filesystem::remove(entry.path());
  }
  return objects;
}

}  // namespace

int main(int argc, char** argv) {
  const bool paths = argc > 2;
  const std::string program = paths ? argv[1] : ZEP_PROGRAM;
  const std::string radiosim = paths ? argv[2] : ZEP_RADIOSIM;
  const int runs = argc > (paths ? 3 : 1) ? std::atoi(argv[paths ? 3 : 1]) : 200;
  char made[] = "/tmp/zep71r-bench-process-XXXXXX";
  if (!mkdtemp(made)) return 1;
  const std::string dir = made;

  // Started once first, so that the program and its libraries are in the page cache.
  runProgram(program, {"--version"}, dir, false);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Run run = runProgram(program, {"--version"}, dir, false);
    if (run.millis >= 0) times.push_back(run.millis);
  }
  const double startMillis = benchMedian(times);
  std::printf(
      "zep71r --version, from the start to the end: %.3f ms (median of %zu runs; goal: at most 2 ms)\n",
      startMillis, times.size());
  printFigure("version_exec_ms", startMillis);
  const std::set<std::string> objects = loadedObjects(program, {"--version"}, dir);
  std::printf("  shared objects it loads: %zu (", objects.size());
  for (const std::string& o : objects) std::printf(" %s", o.c_str());
  std::printf(" )\n");
  printFigure("version_shared_objects", static_cast<double>(objects.size()));

  BenchRadio sim;
  if (!benchStartRadio(radiosim, {}, &sim)) {
    std::fprintf(stderr, "bench_process_cost: the radio simulator did not start\n");
    std::filesystem::remove_all(dir);
    return 1;
  }
  runProgram(program, {"read", "--port", sim.device, "-o", "RADIO.DAT"}, dir, false);
  runProgram(program, {"export", "RADIO.DAT", "-o", "radio.csv"}, dir, false);
  runProgram(program, {"dump", "RADIO.DAT", "-o", "radio.yaml"}, dir, false);
  struct Measured {
    const char* name;     // the figure: peak_rss_kb_NAME
    std::string program;  // "": zep71r
    std::vector<std::string> arguments;
  };
  const std::vector<Measured> measured = {
      {"true", "/bin/true", {}},
      {"version", "", {"--version"}},
      {"read", "", {"read", "--port", sim.device, "-o", "READ.DAT"}},
      {"write_verify", "", {"write", "RADIO.DAT", "--port", sim.device, "--verify"}},
      {"info", "", {"info", "RADIO.DAT"}},
      {"export", "", {"export", "RADIO.DAT", "-o", "again.csv"}},
      {"import", "", {"import", "radio.csv", "-o", "IMPORT.DAT", "--model", "RV-4470"}},
      {"diff", "", {"diff", "RADIO.DAT", "RADIO.DAT"}},
      {"ports", "", {"ports"}},
      {"identify", "", {"identify", "--port", sim.device}},
      {"models", "", {"models", "--json"}},
      {"info_json", "", {"info", "RADIO.DAT", "--json"}},
      {"dump", "", {"dump", "RADIO.DAT", "-o", "again.yaml"}},
      {"build", "", {"build", "radio.yaml", "-o", "BUILT.DAT"}},
  };

  std::printf(
      "peak resident memory (ru_maxrss of the process and its children, median of %d runs; goal: at "
      "most 4 MB for a verb):\n",
      MEMORY_RUNS);
  int failed = 0;
  for (const Measured& m : measured) {
    std::vector<double> peaks;
    for (int i = 0; i < MEMORY_RUNS; ++i) {
      std::filesystem::remove(dir + "/READ.DAT");
      std::filesystem::remove(dir + "/IMPORT.DAT");
      std::filesystem::remove(dir + "/BUILT.DAT");
      const Run run = runProgram(m.program.empty() ? program : m.program, m.arguments, dir, true);
      if (run.millis < 0) {
        std::fprintf(stderr, "bench_process_cost: %s failed\n", m.name);
        ++failed;
        break;
      }
      peaks.push_back(static_cast<double>(run.peakKb));
    }
    if (peaks.empty()) continue;
    const std::string shown = !m.program.empty()               ? m.program + ", the floor"
                              : m.arguments[0] == "write"      ? "write --verify"
                              : m.arguments.back() == "--json" ? m.arguments[0] + " --json"
                                                               : m.arguments[0];
    std::printf("  %-15s %6.0f kB\n", shown.c_str(), benchMedian(peaks));
    printFigure((std::string("peak_rss_kb_") + m.name).c_str(), benchMedian(peaks));
  }
  const std::set<std::string> readObjects =
      loadedObjects(program, {"read", "--port", sim.device, "-o", "LOADED.DAT"}, dir);
  std::printf("  shared objects a read loads: %zu\n", readObjects.size());
  printFigure("read_shared_objects", static_cast<double>(readObjects.size()));
  benchStopRadio(&sim);
  std::filesystem::remove_all(dir);
  return failed == 0 ? 0 : 1;
}
