// The program on a terminal that answers no query (no kitty reply, no device attributes), fed a
// burst of random bytes: it starts, survives the noise, and still ends cleanly on F3 and Enter.
// Usage: e2e_silent_terminal ABSOLUTE-PATH-OF-zep71r
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

static std::string seen;

// Reads the program's output until `text` appeared, or the time is up.
static bool waitFor(int fd, const std::string& text, int seconds) {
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

static void send(int fd, const std::string& bytes) {
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::exit(1);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  char dir[] = "/tmp/zep71r-silent-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  winsize ws{25, 80, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir) != 0) _exit(1);
    setenv("HOME", dir, 1);
    setenv("XDG_DATA_HOME", dir, 1);
    setenv("TERM", "xterm", 1);
    setenv("SHELL", "/bin/true", 1);  // should the noise choose "Go to dos", the shell ends at once
    execl(argv[1], argv[1], "--quiet", static_cast<char*>(nullptr));
    _exit(127);
  }
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok) ++failures;
  };
  check(waitFor(master, "HALVERN", 10), "the title screen appears although the terminal answers no query");
  send(master, "\r");
  check(waitFor(master, "Help", 10), "the main screen follows");
  std::mt19937 random(7101);
  std::string noise;
  for (int i = 0; i < 600; ++i) noise.push_back(static_cast<char>(random() & 0xFF));
  send(master, noise);
  for (int i = 0; i < 6; ++i) send(master, "\x1b");  // close whatever the noise opened
  waitFor(master, "never printed", 2);
  // Noise full of Ctrl and Alt combinations takes a while to work through (each modifier change
  // waits its tick behind the key it came with): ask to exit until it is through.
  for (int attempt = 0; attempt < 25; ++attempt) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
            "after the noise F3 and Enter end the program with status 0");
      pid = -1;
      break;
    }
    seen.clear();
    send(master, "\x1bOR");  // F3
    if (waitFor(master, "Return", 1)) send(master, "\r");
    waitFor(master, "never printed", 1);
  }
  if (pid > 0) {
    int status = 0;
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) != pid; ++i) usleep(100000);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "F3 and Enter end the program with status 0");
    if (!WIFEXITED(status)) {
      // What the program showed last, to see where it stands.
      std::string tail = seen.size() > 3000 ? seen.substr(seen.size() - 3000) : seen;
      for (char& c : tail)
        if (c == '\x1b') c = '~';
      std::printf("last output: %s\n", tail.c_str());
    }
    if (!WIFEXITED(status)) kill(pid, SIGKILL);
  }
  std::filesystem::remove_all(dir);
  std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures);
  return failures == 0 ? 0 : 1;
}
