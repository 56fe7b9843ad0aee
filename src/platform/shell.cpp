#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/console.h"

static int runHostShell() {
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || shell[0] == '\0') shell = "/bin/sh";
  consoleOps.suspend();
  // Like system(3): Ctrl+C at the prompt belongs to the shell, not to the waiting program.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  // A failed exec reports its errno through a pipe that a successful exec closes, so that the
  // shell's own exit status (whatever the user's last command returned) never counts as a failure.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) report[0] = report[1] = -1;
  pid_t child = fork();
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    if (report[0] >= 0) close(report[0]);
    execl(shell, shell, static_cast<char*>(nullptr));
    int error = errno;
    if (report[1] >= 0 && write(report[1], &error, sizeof error) < 0) _exit(127);
    _exit(127);
  }
  int execError = 0;
  if (report[1] >= 0) close(report[1]);
  if (child > 0 && report[0] >= 0) {
    ssize_t n;
    while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    if (n != static_cast<ssize_t>(sizeof execError)) execError = 0;
  }
  if (report[0] >= 0) close(report[0]);
  if (child > 0) {
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  consoleOps.resume();
  if (child < 0) return -1;
  return execError != 0 ? 127 : 0;
}

int (*commandInterpreterHook)() = runHostShell;

int runCommandInterpreter() {
  return commandInterpreterHook();
}
