/*
 * Runs the program as a child process and plays the user and the terminal on the other side.
 * readSome adds its output to both seen and the screen model; the wait functions repeat readSome
 * until their text turns up or the time is over. Output is read only while one of these functions
 * runs. stopPtyProgram ends the child and gives back the descriptor and the directory.
 */
#include "pty_program.h"

#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

bool startPtyProgram(PtyProgram* p, const char* program, const char* term, const char* shell,
                     const std::vector<std::string>& arguments) {
  if (p->dir.empty()) {
    char dir[] = "/tmp/zep71r-pty-XXXXXX";
    if (!mkdtemp(dir)) return false;
    p->dir = dir;
    // mkdtemp gives access to the owner alone, so the directory changes hands before the child
    // changes user.
    if (p->userId >= 0 && chown(dir, static_cast<uid_t>(p->userId), static_cast<gid_t>(p->userId)) != 0)
      return false;
  }
  const char* dir = p->dir.c_str();
  // Rows come first: 25 rows, 80 columns, the same size as the screen model.
  winsize ws{25, 80, 0, 0};
  p->pid = forkpty(&p->master, nullptr, nullptr, &ws);
  if (p->pid == 0) {
    // The groups go before the user, because the right to change them is lost with setuid.
    if (p->userId >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(p->userId)) != 0 ||
                           setuid(static_cast<uid_t>(p->userId)) != 0))
      _exit(126);
    if (chdir(dir) != 0) _exit(1);
    setenv("HOME", dir, 1);
    setenv("XDG_DATA_HOME", dir, 1);
    setenv("TERM", term, 1);
    if (shell) setenv("SHELL", shell, 1);
    std::vector<char*> argv = {const_cast<char*>(program), const_cast<char*>("--quiet")};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  return p->pid > 0;
}

// One read of what the program wrote, waiting up to `micros`; false when its terminal is gone.
static bool readSome(PtyProgram* p, long micros) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(p->master, &set);
  // The wait goes into the microseconds field alone, so it must stay below 1000000; the callers
  // here pass at most 200000.
  timeval tv{0, micros};
  // A timeout also returns true: the terminal is still there, and the caller's own deadline
  // decides.
  if (select(p->master + 1, &set, nullptr, nullptr, &tv) <= 0) return true;
  char buf[4096];
  ssize_t n = read(p->master, buf, sizeof buf);
  // Linux reports a closed terminal as a read error, not as 0 bytes, so both count as the end.
  if (n <= 0) return false;
  p->seen.append(buf, static_cast<size_t>(n));
  screenModelFeed(&p->screen, buf, static_cast<size_t>(n));
  return true;
}

// Searches all of seen, so text from before the call counts too; cut seen first to wait for a new
// occurrence.
bool waitForOutput(PtyProgram* p, const std::string& text, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (p->seen.find(text) != std::string::npos) return true;
    if (!readSome(p, 100000)) return p->seen.find(text) != std::string::npos;
  }
  // The last read may have brought the text just as the time ran out.
  return p->seen.find(text) != std::string::npos;
}

bool waitForScreen(PtyProgram* p, const std::string& text, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!screenModelContains(p->screen, text)) {
    if (std::chrono::steady_clock::now() >= end || !readSome(p, 100000))
      return screenModelContains(p->screen, text);
  }
  return true;
}

void drainOutput(PtyProgram* p, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (!readSome(p, 200000)) return;
    // The screen model has already taken these bytes, so cutting seen to its last 4096 loses
    // nothing on the screen.
    if (p->seen.size() > 65536) p->seen.erase(0, p->seen.size() - 4096);
  }
}

void takeOutput(PtyProgram* p) {
  size_t before;
  do {
    before = p->seen.size();
    // With no wait, select only polls; when nothing is ready seen does not grow, and that ends the
    // loop.
    if (!readSome(p, 0)) return;
  } while (p->seen.size() > before);
}

void sendInput(PtyProgram* p, const std::string& bytes) {
  if (write(p->master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
}

bool answerTerminalQuery(PtyProgram* p, TerminalAnswer answer, int seconds) {
  if (!waitForOutput(p, "\x1b[c", seconds)) return false;
  if (answer == TERMINAL_KITTY) sendInput(p, "\x1b[?0u");
  if (answer != TERMINAL_SILENT) sendInput(p, "\x1b[?62;22c");
  return true;
}

void stopPtyProgram(PtyProgram* p) {
  // WNOHANG gives 0 while the child runs. If it has ended, this call collects it and no signal
  // goes to its old process number.
  if (p->pid > 0 && waitpid(p->pid, nullptr, WNOHANG) == 0) {
    kill(p->pid, SIGTERM);
    waitpid(p->pid, nullptr, 0);
  }
  p->pid = -1;
  if (p->master >= 0) close(p->master);
  p->master = -1;
  if (!p->dir.empty()) std::filesystem::remove_all(p->dir);
}
