// The BIOS printer service on the --lpt1 target: the status byte that opens it, each byte gathered
// and written, the end of a print-out that closes it.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/host_devices.h"
#include "platform/pc_clock.h"

HostPrinter hostPrinter;

static const int LEFT_RUNNING_SLOTS = static_cast<int>(sizeof hostPrinter.leftRunning / sizeof(pid_t));

void resetHostPrinter() {
  if (hostPrinter.fd >= 0) close(hostPrinter.fd);
  // The assignment overwrites fd, so the descriptor is closed first. Pending bytes are dropped
  // unwritten.
  hostPrinter = HostPrinter{};
}

// ---------------------------------------------------------------------------------------------
// Commands

static bool isShellSpecial(char c) {
  // strchr also finds the string's terminating NUL, so a NUL byte counts as special too.
  return std::strchr("\"'`$\\;&|<>(){}*?[]~#!", c) != nullptr;
}

// Takes one word per round and goes on while the word is an assignment: "LANG=C lp -s" skips
// "LANG=C" and gives "lp". A special character in any word reached, even in an assignment's value,
// gives "", as does a line of assignments alone.
std::string printerCommandWord(const std::string& commandLine) {
  size_t i = 0;
  const size_t n = commandLine.size();
  for (;;) {
    while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    size_t start = i;
    while (i < n && commandLine[i] != ' ' && commandLine[i] != '\t') {
      if (isShellSpecial(commandLine[i])) return "";
      ++i;
    }
    std::string word = commandLine.substr(start, i - start);
    if (word.empty()) return "";
    // NAME=value before the command sets the command's environment.
    size_t equals = word.find('=');
    // A word starting with "=" has no name before it, so it is returned as the command.
    bool assignment = equals != std::string::npos && equals > 0;
    for (size_t k = 0; assignment && k < equals; ++k) {
      char c = word[k];
      if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (k > 0 && c >= '0' && c <= '9')))
        assignment = false;
    }
    if (!assignment) return word;
  }
}

static bool isExecutableFile(const std::string& path) {
  struct stat st;
  // The regular-file test matters because a directory with search permission passes X_OK as well.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool commandOnPath(const std::string& word) {
  if (word.empty()) return false;
  if (word.find('/') != std::string::npos) return isExecutableFile(word);
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // An empty PATH entry means the current directory: "/a::/b" tries /a, then ".", then /b.
    if (isExecutableFile((dir.empty() ? std::string(".") : dir) + "/" + word)) return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

// Reaps the commands of earlier print-outs that have finished since.
static void reapLeftRunning() {
  for (pid_t& pid : hostPrinter.leftRunning) {
    // waitpid gives 0 only while the command still runs. Its pid or an error frees the slot, so an
    // entry that is no longer our child is not kept.
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = -1;
  }
}

static void keepForLater(pid_t pid) {
  for (pid_t& slot : hostPrinter.leftRunning) {
    if (slot <= 0) {
      slot = pid;
      return;
    }
  }
  // Every slot is taken by a command that never ends: the oldest one is stopped to make room.
  kill(-hostPrinter.leftRunning[0], SIGKILL);
  // This waits without WNOHANG, as SIGKILL cannot be caught or ignored, and it removes the zombie
  // before the pid is overwritten.
  waitpid(hostPrinter.leftRunning[0], nullptr, 0);
  for (int i = 1; i < LEFT_RUNNING_SLOTS; ++i) hostPrinter.leftRunning[i - 1] = hostPrinter.leftRunning[i];
  hostPrinter.leftRunning[LEFT_RUNNING_SLOTS - 1] = pid;
}

// Starts the command with a pipe on its standard input; its output goes to /dev/null, so that it
// never writes over the program's screen. False (with the reason in hostPrinter.error) when it
// could not be started.
static bool startCommand(const std::string& commandLine) {
  const std::string word = printerCommandWord(commandLine);
  if (commandLine.find_first_not_of(" \t") == std::string::npos) {
    hostPrinter.error = "no command given";
    return false;
  }
  // An empty word means the command could not be told simply; the PATH check is then skipped and
  // the shell decides.
  if (!word.empty() && !commandOnPath(word)) {
    hostPrinter.error = word + ": command not found";
    return false;
  }
  // input carries the print-out; report carries the errno of a failed exec. With O_CLOEXEC a
  // successful exec closes the child's end of report, so the parent reads end of file.
  int input[2], report[2];
  if (pipe2(input, O_CLOEXEC) != 0) {
    hostPrinter.error = std::strerror(errno);
    return false;
  }
  if (pipe2(report, O_CLOEXEC) != 0) {
    hostPrinter.error = std::strerror(errno);
    close(input[0]);
    close(input[1]);
    return false;
  }
  pid_t child = fork();
  if (child == 0) {
    // The command runs with the signals of a fresh process and in a process group of its own.
    sigset_t none;
    sigemptyset(&none);
    // The signal mask and ignored signals survive exec, so both are put back here.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    // keepForLater kills by the negative pid, which reaches this whole group: the shell and what
    // it started. The parent's read of report ends only after this step.
    setpgid(0, 0);
    int devNull = open("/dev/null", O_WRONLY);
    // dup2 copies do not carry O_CLOEXEC, so they survive the exec while the original pipe ends
    // close. The command thus holds no writing end of its own input, which would keep it from ever
    // seeing end of file.
    if (dup2(input[0], STDIN_FILENO) < 0 || devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0 ||
        dup2(devNull, STDERR_FILENO) < 0)
      _exit(127);
    execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
    int error = errno;
    if (write(report[1], &error, sizeof error) < 0) _exit(127);
    _exit(127);
  }
  // The parent must drop both ends: with input[0] open a dead command would never give EPIPE, and
  // with report[1] open the read below would never end.
  close(input[0]);
  close(report[1]);
  if (child < 0) {
    hostPrinter.error = std::strerror(errno);
    close(input[1]);
    close(report[0]);
    return false;
  }
  int execError = 0;
  ssize_t got;
  while ((got = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof execError)) {
    hostPrinter.error = std::string("/bin/sh: ") + std::strerror(execError);
    close(input[1]);
    waitpid(child, nullptr, 0);
    return false;
  }
  // flushPending can time a stall only if a full pipe answers EAGAIN. The flag is on the writing
  // end alone; the command's input still blocks.
  fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
  hostPrinter.fd = input[1];
  hostPrinter.command = child;
  hostPrinter.utf8 = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Files and devices

static bool openFileTarget(const std::string& path) {
  // Not blocking: a device that takes nothing, or a FIFO nobody reads, must not hold the program.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    hostPrinter.error = std::strerror(errno);  // the dialog names the target beside it
    return false;
  }
  hostPrinter.fd = fd;
  hostPrinter.command = -1;
  hostPrinter.utf8 = false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

static int64_t monotonicMillis() {
  return static_cast<int64_t>(hostMonotonicMillis());
}

// One write with SIGPIPE held back: a command that is gone gives EPIPE, not the signal.
static ssize_t writeHeld(int fd, const char* data, size_t size) {
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipeSignal, &old);
  ssize_t n = write(fd, data, size);
  // errno is saved because the sigtimedwait loop ends with EAGAIN, which flushPending would take
  // for a full target.
  int error = errno;
  // The blocked SIGPIPE is now pending and must be taken here, or restoring the mask would deliver
  // it.
  if (n < 0 && error == EPIPE) {
    timespec zero{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &zero) == SIGPIPE) {
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return n;
}

// Writes the pending bytes; a target that refuses them for stallMillis, or fails, ends the print-out.
static void flushPending() {
  size_t done = 0;
  int64_t stalledSince = -1;
  while (done < hostPrinter.pending.size() && !hostPrinter.failed) {
    ssize_t n =
        writeHeld(hostPrinter.fd, hostPrinter.pending.data() + done, hostPrinter.pending.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      stalledSince = -1;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int64_t now = monotonicMillis();
      if (stalledSince < 0) stalledSince = now;
      // The limit counts from the first refusal since bytes last went out. With stallMillis 5000
      // and a refusal at 1000, a try at 5950 polls 50 ms more and one at 6000 fails.
      int64_t left = hostPrinter.stallMillis - (now - stalledSince);
      if (left > 0) {
        pollfd p{hostPrinter.fd, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left < 100 ? left : 100));
        continue;
      }
      hostPrinter.error = "the printer takes no more data";
    } else {
      hostPrinter.error = n < 0 ? std::strerror(errno) : "the printer takes no more data";
    }
    hostPrinter.failed = true;
  }
  hostPrinter.pending.clear();
}

static void closeTarget() {
  // Closing comes before the wait, because a command reading to end of file finishes only once its
  // input is closed.
  if (hostPrinter.fd >= 0) close(hostPrinter.fd);
  hostPrinter.fd = -1;
  if (hostPrinter.command > 0) {
    // The command has its input's end; give it a while to finish its work.
    const int64_t start = monotonicMillis();
    for (;;) {
      pid_t done = waitpid(hostPrinter.command, nullptr, WNOHANG);
      if (done != 0) break;
      if (monotonicMillis() - start >= hostPrinter.exitWaitMillis) {
        keepForLater(hostPrinter.command);
        break;
      }
      poll(nullptr, 0, 10);
    }
  }
  hostPrinter.command = -1;
  hostPrinter.pending.clear();
}

// ---------------------------------------------------------------------------------------------
// The BIOS calls on the host target

static uint8_t hostStatus() {
  reapLeftRunning();
  // A failed target is not reopened here; only after hostEndJob does a status request try again.
  if (hostPrinter.fd >= 0) return hostPrinter.failed ? PRINTER_STATUS_OFF_LINE : PRINTER_STATUS_READY;
  hostPrinter.failed = false;
  hostPrinter.error.clear();
  const std::string& target = printerTarget;
  bool opened;
  if (target.empty()) {
    hostPrinter.error = "no printer target";
    opened = false;
  } else if (target[0] == '|') {
    opened = startCommand(target.substr(1));
  } else {
    opened = openFileTarget(target);
  }
  return opened ? PRINTER_STATUS_READY : PRINTER_STATUS_OFF_LINE;
}

static uint8_t hostPrintChar(uint8_t ch) {
  if (hostPrinter.fd < 0 || hostPrinter.failed) return PRINTER_STATUS_OFF_LINE;
  if (hostPrinter.utf8 && ch != '\t' && ch != '\n' && ch != '\f' && ch != '\r')
    appendUtf8(hostPrinter.pending, cp437ToUnicode[ch]);
  else
    hostPrinter.pending.push_back(static_cast<char>(ch));
  // One character can add several bytes in UTF-8 (0x82, é, becomes C3 A9), so the size may pass
  // the limit without equalling it. A failure to write shows in the status only at such a flush.
  if (hostPrinter.pending.size() >= PRINTER_BUFFER_SIZE) flushPending();
  return hostPrinter.failed ? PRINTER_STATUS_OFF_LINE : PRINTER_STATUS_READY;
}

static void hostEndJob() {
  if (hostPrinter.fd >= 0 && !hostPrinter.failed) flushPending();
  closeTarget();
  // Clearing the flag lets the next status request open the target anew; error keeps its text
  // until then.
  hostPrinter.failed = false;
}

const PrinterOps hostPrinterOps = {hostStatus, hostPrintChar, hostEndJob};
PrinterOps printerOps = hostPrinterOps;

uint8_t biosPrinterStatus() {
  return printerOps.status();
}

uint8_t biosPrintChar(uint8_t ch) {
  return printerOps.printChar(ch);
}

void printerEndJob() {
  printerOps.endJob();
}
