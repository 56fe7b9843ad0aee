// Measures the CPU time the program uses while it waits for a key: the built zep71r runs on a
// pseudo-terminal of 80x25, gets past the title screen, and is then left alone for ten seconds.
// Target: at most 10 ms of CPU time in those ten seconds (under 0.1% of one core).
//
// Usage: bench_idle_cpu PATH-TO-zep71r [seconds]
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// CPU time of the process in milliseconds, from the scheduler's nanosecond account.
static double cpuMillis(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long runNanos = 0;
  in >> runNanos;
  return static_cast<double>(runNanos) / 1e6;
}

// Reads the program's output until `text` appeared or the time is up.
static bool waitFor(int fd, const std::string& text, int seconds) {
  std::string seen;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buf[4096];
  while (std::chrono::steady_clock::now() < end) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 100000};
    if (select(fd + 1, &set, nullptr, nullptr, &tv) > 0) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<size_t>(n));
      if (seen.find(text) != std::string::npos) return true;
    }
  }
  return false;
}

// Keeps reading so the program never blocks on a full terminal.
static void drain(int fd, int seconds) {
  char buf[4096];
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 200000};
    if (select(fd + 1, &set, nullptr, nullptr, &tv) > 0 && read(fd, buf, sizeof buf) <= 0) return;
  }
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-zep71r [seconds]\n", argv[0]);
    return 2;
  }
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  char dir[] = "/tmp/zep71r-idle-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  winsize ws{25, 80, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir) != 0) _exit(1);
    setenv("HOME", dir, 1);
    setenv("XDG_DATA_HOME", dir, 1);
    setenv("TERM", "xterm-256color", 1);
    execl(argv[1], argv[1], "--quiet", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (!waitFor(master, "HALVERN", 10)) {
    std::fprintf(stderr, "the title screen did not appear\n");
    kill(pid, SIGTERM);
    return 1;
  }
  if (write(master, "\r", 1) != 1) return 1;
  drain(master, 1);
  double before = cpuMillis(pid);
  drain(master, seconds);
  double used = cpuMillis(pid) - before;
  std::printf(
      "idle CPU while waiting for a key: %.1f ms over %d s (%.3f%% of one core; target at most %.0f ms)\n",
      used, seconds, used / (10.0 * seconds), 1.0 * seconds);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(dir);
  return 0;
}
