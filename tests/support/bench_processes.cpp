// The benchmarks' processes: a radio simulator on a pseudo-terminal, and the program run once.
#include "bench_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "bench_measures.h"

// argv for execv: the words as they are, then the null pointer.
static std::vector<char*> argumentVector(const std::string& first, const std::vector<std::string>& rest) {
  // The array borrows the strings' own storage, so first and rest must outlive it and stay
  // unchanged until execv.
  std::vector<char*> argv = {const_cast<char*>(first.c_str())};
  for (const std::string& word : rest) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

bool benchStartRadio(const std::string& radiosim, const std::vector<std::string>& options,
                     BenchRadio* radio) {
  int out[2];
  if (pipe(out) != 0) return false;
  const std::string name = "zep71r-radiosim";
  std::vector<char*> argv = argumentVector(name, options);
  radio->pid = fork();
  if (radio->pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(radiosim.c_str(), argv.data());
    // _exit keeps the child from flushing stdio buffers copied from the parent.
    _exit(127);
  }
  // With the parent's write end closed, a child that exits without printing gives read an end of
  // file instead of blocking it forever.
  close(out[1]);
  char line[256];
  const ssize_t n = read(out[0], line, sizeof line - 1);
  close(out[0]);
  if (radio->pid < 0 || n <= 1) return false;
  // The last byte, the line's end, is dropped: 11 bytes of "/dev/pts/3" and a newline leave 10
  // characters.
  radio->device = std::string(line, static_cast<size_t>(n) - 1);
  return true;
}

void benchStopRadio(BenchRadio* radio) {
  // The pid stays set when a started child printed no device, so this call still reaps it.
  if (radio->pid <= 0) return;
  kill(radio->pid, SIGTERM);
  waitpid(radio->pid, nullptr, 0);
  radio->pid = -1;
}

double benchRunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       double* cpuMillis) {
  std::vector<char*> argv = argumentVector(program, arguments);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports this child's usage alone, where getrusage would add up earlier children.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  const double seconds = benchMillisSince(start) / 1000;
  // 1.25 s user and 0.5 s system give 1000 + 750 = 1750 ms, filled in even for a nonzero exit.
  if (cpuMillis)
    *cpuMillis = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}
