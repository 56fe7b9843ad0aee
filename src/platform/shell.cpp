#include "platform/shell.h"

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
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t child = fork();
  int status = -1;
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    execl(shell, shell, static_cast<char*>(nullptr));
    _exit(127);  // the interpreter could not be started
  }
  if (child > 0) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  consoleOps.resume();
  if (child < 0) return -1;
  // Whatever the user's last command returned, a shell that ran and ended is a normal return.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return 127;
  return 0;
}

int (*commandInterpreterHook)() = runHostShell;

int runCommandInterpreter() { return commandInterpreterHook(); }
