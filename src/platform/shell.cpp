// COMMAND.COM on the host: the user's shell run on the given-back terminal, with EXIT in capitals
// defined for bash and sh.
#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/console.h"

// EXIT in capitals ends the shell as exit does, as it did on DOS. Where the shell allows it, a
// start-up file of our own, in a private directory made for this run and removed afterwards,
// defines it after the user's own start-up file was read: bash takes it as its rc file (and it
// reads ~/.bashrc first), a POSIX sh through ENV (and it reads the user's ENV file, if any). The
// user's files are not touched; other shells run as they are.
enum ShellStartupKind { STARTUP_NONE, STARTUP_BASH, STARTUP_ENV };

struct ShellStartup {
  ShellStartupKind kind = STARTUP_NONE;
  std::string directory;  // the private directory, "" none
  std::string file;       // the start-up file in it
};

static ShellStartupKind startupKindOf(const char* shell) {
  const char* name = std::strrchr(shell, '/');
  name = name ? name + 1 : shell;
  if (std::strcmp(name, "bash") == 0) return STARTUP_BASH;
  for (const char* posix : {"sh", "dash", "ash", "ksh", "mksh", "posh"})
    if (std::strcmp(name, posix) == 0) return STARTUP_ENV;
  return STARTUP_NONE;
}

static const char BASH_STARTUP[] =
    "# Go to dos of ZEP-71R: the user's own start-up file, then EXIT as on DOS.\n"
    "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n"
    "EXIT() { exit \"$@\"; }\n";
static const char ENV_STARTUP[] =
    "# Go to dos of ZEP-71R: EXIT as on DOS, then the user's own ENV file, if there was one.\n"
    "EXIT() { exit \"$@\"; }\n"
    "if [ -n \"${ZEP71R_USER_ENV:-}\" ]; then\n"
    "  ENV=$ZEP71R_USER_ENV; export ENV; unset ZEP71R_USER_ENV; . \"$ENV\"\n"
    "else\n"
    "  unset ENV\n"
    "fi\n";

// Writes the start-up file into a directory of its own (mode 0700, made fresh, so nobody else can
// put or change anything there); on any failure the shell runs without it.
static ShellStartup writeShellStartup(ShellStartupKind kind) {
  ShellStartup startup;
  if (kind == STARTUP_NONE) return startup;
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/zep71r-shell-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return startup;
  const std::string file = pattern + "/startup.sh";
  const char* text = kind == STARTUP_BASH ? BASH_STARTUP : ENV_STARTUP;
  const size_t length = std::strlen(text);
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && write(fd, text, length) == static_cast<ssize_t>(length);
  if (fd >= 0 && close(fd) != 0) written = false;
  if (!written) {
    unlink(file.c_str());
    rmdir(pattern.c_str());
    return startup;
  }
  startup.kind = kind;
  startup.directory = pattern;
  startup.file = file;
  return startup;
}

static void removeShellStartup(const ShellStartup& startup) {
  if (startup.directory.empty()) return;
  unlink(startup.file.c_str());
  rmdir(startup.directory.c_str());
}

static int runHostShell() {
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || shell[0] == '\0') shell = "/bin/sh";
  const ShellStartup startup = writeShellStartup(startupKindOf(shell));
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
    if (startup.kind == STARTUP_BASH) {
      execl(shell, shell, "--rcfile", startup.file.c_str(), static_cast<char*>(nullptr));
    } else {
      if (startup.kind == STARTUP_ENV) {
        const char* own = std::getenv("ENV");
        if (own != nullptr && own[0] != '\0') setenv("ZEP71R_USER_ENV", own, 1);
        setenv("ENV", startup.file.c_str(), 1);
      }
      execl(shell, shell, static_cast<char*>(nullptr));
    }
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
  removeShellStartup(startup);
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
