// Measures the radio verbs as a user runs them, against zep71r-radiosim on a pseudo-terminal paced
// at 9600 baud both ways (it hears the program's bytes one byte time apart, as on a cable):
//   - zep71r read and zep71r write --verify, from the start of the process to its end, as a ratio
//     to the time their bytes need on the wire (goal: at most 1.05). The opening waits for timer
//     ticks, so each of the RUNS runs starts at another point of the tick, spread evenly over it, as
//     a user's would; the median is given;
//   - the CPU time of a read (user and system, the verb's processes together; goal: at most 10 ms);
//   - the system calls per received byte of a read (goal: at most 1.5): one read traced with every
//     process of the verb, the calls of the radio's process (the one that holds the port) divided by
//     the bytes it received; the whole verb's calls beside it;
//   - a read through an emulated USB adapter whose latency timer holds the radio's bytes for 16 ms
//     (an FTDI adapter's default) and for 1 ms (what low latency gives), as a ratio to the wire.
// Wire: every byte of the frames, 11 bits at 9,600 baud: the identification (1 + 8 + 1 + 1
// bytes), then 128 block reads of 4 + 12 + 1 + 1 bytes, or 123 block writes of 12 + 1 bytes and
// their 123 reads back.
//
// Usage: bench_radio_verbs [PATH-OF-zep71r PATH-OF-zep71r-radiosim] [RUNS]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_measures.h"
#include "bench_processes.h"
#include "platform/pc_clock.h"
#include "sim/emulated_radio.h"
#include "syscall_tally.h"

static constexpr int IDENTIFICATION_BYTES = 1 + 8 + 1 + 1;
static constexpr int READ_BYTES = IDENTIFICATION_BYTES + 128 * (4 + 12 + 1 + 1);
static constexpr int WRITE_VERIFY_BYTES = IDENTIFICATION_BYTES + 123 * (12 + 1) + 123 * (4 + 12 + 1 + 1);
static constexpr int READ_RECEIVED_BYTES = 8 + 1 + 128 * (12 + 1);  // what the radio sends in a read
static constexpr int ADAPTER_RUNS = 3;

static double wireSeconds(int bytes) {
  return bytes * SIM_BYTE_MICROS / 1e6;
}

namespace {
struct Run {
  double seconds;    // from the start of the process to its end; -1 when it failed
  double cpuMillis;  // user and system time of the verb's processes
};
}  // namespace

// Until `fraction` of a timer tick after the next tick begins, on the clock the program counts
// its ticks on.
static void waitForTickPhase(double fraction) {
  const uint64_t tick = tickIndexAt(hostMonotonicMillis()) + 1;
  const double start = static_cast<double>(tickStartMillis(tick));
  const double at = start + fraction * 1000.0 / TICKS_PER_SECOND;
  timespec until{static_cast<time_t>(at / 1000),
                 static_cast<long>((at - static_cast<double>(static_cast<long>(at / 1000)) * 1000) * 1e6)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

// The program with these arguments, its output kept away: the time it took and its CPU time.
static Run runVerb(const std::string& program, const std::vector<std::string>& arguments) {
  Run run{-1, 0};
  run.seconds = benchRunProgram(program, arguments, &run.cpuMillis);
  return run;
}

// The medians of `runs` runs, each begun at its own point of the tick.
static bool medianRuns(const std::string& program, const std::vector<std::string>& arguments, int runs,
                       Run* median) {
  std::vector<double> seconds, cpu;
  std::printf("    runs of zep71r %s:", arguments[0].c_str());
  for (int i = 0; i < runs; ++i) {
    waitForTickPhase(static_cast<double>(i) / runs);
    Run r = runVerb(program, arguments);
    if (r.seconds < 0) {
      std::fprintf(stderr, "bench_radio_verbs: zep71r %s failed\n", arguments[0].c_str());
      return false;
    }
    std::printf(" %.3f s (%.1f ms)", r.seconds, r.cpuMillis);
    seconds.push_back(r.seconds);
    cpu.push_back(r.cpuMillis);
  }
  std::printf("\n");
  *median = Run{benchMedian(seconds), benchMedian(cpu)};
  return true;
}

static void reportVerb(const char* what, const char* figure, int bytes, const Run& run, int runs) {
  const double wire = wireSeconds(bytes);
  std::printf(
      "  %-22s %.3f s, wire %.3f s: %.3f x the wire (goal: at most 1.05); CPU %.1f ms (median of %d)\n", what,
      run.seconds, wire, run.seconds / wire, run.cpuMillis, runs);
  printFigure((std::string("verb_") + figure + "_seconds").c_str(), run.seconds);
  printFigure((std::string("verb_") + figure + "_wire_seconds").c_str(), wire);
  printFigure((std::string("verb_") + figure + "_cpu_ms").c_str(), run.cpuMillis);
}

// One traced read: the calls per received byte of the radio's process (the verb's child; a verb
// of one port runs its radio in a process of its own) and of the whole verb.
static void reportCalls(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<ProcessCalls> processes;
  int exitCode = -1;
  if (!tallyProgramCalls(argv, &processes, &exitCode) || exitCode != 0 || processes.size() < 2) {
    std::printf("  system calls: the read could not be traced\n");
    return;
  }
  int64_t all = 0;
  for (const ProcessCalls& p : processes) all += p.calls;
  const double radio = static_cast<double>(processes[1].calls) / READ_RECEIVED_BYTES;
  std::printf(
      "  system calls per received byte of a read: %.2f in the radio's process (goal: at most 1.5), "
      "%.2f in the whole verb (%d bytes received)\n",
      radio, static_cast<double>(all) / READ_RECEIVED_BYTES, READ_RECEIVED_BYTES);
  printFigure("verb_read_calls_per_byte", radio);
  printFigure("verb_read_calls_per_byte_all", static_cast<double>(all) / READ_RECEIVED_BYTES);
}

// A read through an adapter that holds the radio's bytes for its latency timer.
static void reportAdapter(const std::string& program, const std::string& radiosim, const std::string& dir,
                          int latency) {
  BenchRadio radio;
  if (!benchStartRadio(radiosim, {"--adapter-latency", std::to_string(latency)}, &radio)) {
    std::printf("  the radio simulator with --adapter-latency did not start\n");
    benchStopRadio(&radio);
    return;
  }
  Run run;
  if (medianRuns(program, {"read", "--port", radio.device, "-o", dir + "/ADAPTER.DAT"}, ADAPTER_RUNS, &run)) {
    const double wire = wireSeconds(READ_BYTES);
    std::printf("  read, adapter latency %2d ms %.3f s: %.3f x the wire (median of %d)\n", latency,
                run.seconds, run.seconds / wire, ADAPTER_RUNS);
    printFigure(("verb_read_adapter_" + std::to_string(latency) + "ms_seconds").c_str(), run.seconds);
  }
  benchStopRadio(&radio);
}

int main(int argc, char** argv) {
  const std::string program = argc > 2 ? argv[1] : ZEP_PROGRAM;
  const std::string radiosim = argc > 2 ? argv[2] : ZEP_RADIOSIM;
  const int runs = argc > 3 ? std::atoi(argv[3]) : argc == 2 ? std::atoi(argv[1]) : 7;
  char pattern[] = "/tmp/zep71r-bench-verbs-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  BenchRadio radio;
  if (!benchStartRadio(radiosim, {}, &radio)) {
    std::fprintf(stderr, "bench_radio_verbs: the radio simulator did not start\n");
    return 1;
  }
  const std::string file = dir + "/VERB.DAT";
  runVerb(program, {"read", "--port", radio.device, "-o", file});  // the file, and the page cache
  std::printf(
      "zep71r-radiosim on a pseudo-terminal, paced at 9600 baud both ways; each run begun at its own\n"
      "point of the timer tick:\n");
  bool ok = true;
  Run read, writeVerify;
  ok = medianRuns(program, {"read", "--port", radio.device, "-o", dir + "/READ.DAT"}, runs, &read);
  if (ok) reportVerb("zep71r read", "read", READ_BYTES, read, runs);
  ok = ok && medianRuns(program, {"write", file, "--verify", "--port", radio.device}, runs, &writeVerify);
  if (ok) reportVerb("zep71r write --verify", "write_verify", WRITE_VERIFY_BYTES, writeVerify, runs);
  if (ok) reportCalls(program, {"read", "--port", radio.device, "-o", dir + "/TRACED.DAT"});
  benchStopRadio(&radio);
  if (ok) {
    std::printf("through an emulated USB adapter (zep71r-radiosim --adapter-latency MS):\n");
    reportAdapter(program, radiosim, dir, 16);
    reportAdapter(program, radiosim, dir, 1);
  }
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
