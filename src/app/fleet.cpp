// A verb's radios, one child process per port: the fork and the child's work, the progress and
// outcome records through a pipe, the signals passed on, the summary and the exit code.
#include "app/fleet.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "app/audit_log.h"
#include "app/exit_codes.h"
#include "app/progress_display.h"
#include "app/timer_tick.h"
#include "app/verb_options.h"
#include "platform/batch_console.h"
#include "platform/pc_clock.h"
#include "platform/serial_trace.h"
#include "radio/protocol.h"

// The messages of a child to the parent, each written whole with one write (at most PIPE_BUF
// bytes, so it never arrives in pieces between others).
enum FleetMessageKind : int32_t {
  FLEET_PROGRESS = 1,  // a FleetProgress
  FLEET_OUTCOME = 2,   // a FleetOutcome, the last message
};

struct FleetProgress {
  int32_t kind;
  int16_t stage;
  int16_t done;
  int16_t total;
};

struct FleetOutcome {
  int32_t kind;
  RadioOutcome outcome;
};

static_assert(sizeof(FleetOutcome) <= PIPE_BUF, "an outcome must reach the parent in one piece");

// One radio as the parent sees it.
struct FleetRadio {
  pid_t pid;                     // its process, -1 when it could not be started
  int fd;                        // the read end of its pipe, -1 once closed
  std::vector<uint8_t> pending;  // bytes of a message not yet complete
  bool finished;                 // its outcome came
  RadioOutcome outcome;
};

// The signals that end a terminal session: the parent passes each on to its children and ends by
// the first once they are done; each child stops its radio's work as the signal says.
static const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int STOP_SIGNAL_COUNT = 4;

static volatile sig_atomic_t fleetSignal = 0;                     // the first that came to the parent, 0 none
static volatile sig_atomic_t signalCame[STOP_SIGNAL_COUNT] = {};  // each that came and is not passed on
static int childReportFd = -1;                                    // in a child: the write end of its pipe

static void onParentSignal(int signal) {
  if (fleetSignal == 0) fleetSignal = signal;
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i)
    if (STOP_SIGNALS[i] == signal) signalCame[i] = 1;
}

// A hang-up (or the parent gone, told by the same signal) never overrides a stop a user asked for.
static void onChildSignal(int signal) {
  if (signal != SIGHUP)
    radioJobStopRequested = RADIO_STOP_INTERRUPT;
  else if (radioJobStopRequested == RADIO_STOP_NONE)
    radioJobStopRequested = RADIO_STOP_HANG_UP;
}

// The set of the signals above and SIGTSTP, which radio work holds until it has ended.
static void addProgramSignals(sigset_t* set) {
  for (int sig : STOP_SIGNALS) sigaddset(set, sig);
  sigaddset(set, SIGTSTP);
}

int fleetExitCode(const std::vector<int>& codes) {
  bool anyDone = false, anyFailed = false, alike = true;
  int highestDone = EXIT_DONE, lowestFailed = INT_MAX;
  for (int code : codes) {
    if (code != codes.front()) alike = false;
    if (code == EXIT_DONE || code == EXIT_DIFFERENT) {
      anyDone = true;
      if (code > highestDone) highestDone = code;
    } else {
      anyFailed = true;
      if (code < lowestFailed) lowestFailed = code;
    }
  }
  if (!anyFailed) return highestDone;
  if (anyDone) return EXIT_FLEET_MIXED;
  return alike ? codes.front() : lowestFailed;
}

std::string fleetTracePath(const std::string& trace, const std::string& port, size_t portCount) {
  if (portCount <= 1) return trace;
  std::string name = port.rfind("/dev/", 0) == 0 ? port.substr(5) : port[0] == '/' ? port.substr(1) : port;
  std::string safe;
  for (char c : name) {
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                c == '-' || c == '_';
    char shown = kept ? c : '_';
    if (shown == '_' && !safe.empty() && safe.back() == '_') continue;
    safe.push_back(shown);
  }
  return trace + "." + safe;
}

static void writeWhole(int fd, const void* data, size_t size) {
  ssize_t n;
  do {
    n = write(fd, data, size);
  } while (n < 0 && errno == EINTR);
}

// The parent is told of a stage's start and end and, between them, at most every
// PROGRESS_INTERVAL_MS: a message for every block would wake it 128 times a read, and cost the
// radio's process a write between each block's answer and the next request.
static constexpr uint64_t PROGRESS_INTERVAL_MS = 100;

static void reportProgress(int16_t stage, int16_t done, int16_t total) {
  static uint64_t lastReported = 0;
  const uint64_t now = hostMonotonicMillis();
  if (done != 0 && done != total && now < lastReported + PROGRESS_INTERVAL_MS) return;
  lastReported = now;
  FleetProgress message{FLEET_PROGRESS, stage, done, total};
  writeWhole(childReportFd, &message, sizeof message);
}

static AuditEntry auditEntryOf(const FleetPlan& plan, const std::string& port, const RadioOutcome& outcome) {
  AuditEntry entry;
  entry.time = auditTimeNow();
  entry.verb = verbName(plan.job.verb);
  entry.port = port;
  entry.model = outcome.model;
  entry.result = radioResultWord(outcome.exitCode);
  entry.exitCode = outcome.exitCode;
  entry.blocks = outcome.blocks;
  entry.bytes = outcome.blocks * BLOCK_LENGTH;
  entry.sha256 = outcome.sha256;
  // A read names the file it made, or the one it was to make when that failed.
  entry.file = plan.job.verb != VERB_READ ? plan.fileName
               : outcome.outputFile[0]    ? outcome.outputFile
                                          : plan.job.output;
  entry.backup = outcome.backupFile;
  entry.reason = outcome.reason;
  return entry;
}

// The child of one port: its work, its log line, its outcome to the parent. Never returns. The
// stop signals come as the parent held them (blocked); SIGTSTP stays blocked, as the child's work
// is its whole life. A parent that dies sends SIGHUP (checked once here, as it may be gone already).
[[noreturn]] static void runChild(const FleetPlan& plan, size_t index, int reportFd, pid_t parent,
                                  const sigset_t& unblocked) {
  struct sigaction action {};
  action.sa_handler = onChildSignal;  // no SA_RESTART: a wait ends at once and the stop is seen
  for (int sig : STOP_SIGNALS) sigaction(sig, &action, nullptr);
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGHUP);
  if (getppid() != parent) onChildSignal(SIGHUP);
  sigset_t mask = unblocked;
  sigaddset(&mask, SIGTSTP);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  childReportFd = reportFd;

  installBatchConsole();
  installTimerTick();
  const std::string& port = plan.ports[index];
  if (!plan.trace.empty()) {
    char reason[256];
    serialTraceOpen(fleetTracePath(plan.trace, port, plan.ports.size()).c_str(), reason, sizeof reason);
  }
  RadioJob job = plan.job;
  job.port = port;
  job.progress = reportProgress;
  FleetOutcome message;
  message.kind = FLEET_OUTCOME;
  runRadioJob(job, &message.outcome);
  serialTraceClose();
  if (plan.logFd >= 0) auditLogAppend(plan.logFd, auditEntryOf(plan, port, message.outcome));
  writeWhole(reportFd, &message, sizeof message);
  _exit(message.outcome.exitCode);
}

// Take the complete messages of a radio's pipe.
static void takeMessages(FleetRadio* radio, size_t index) {
  for (;;) {
    if (radio->pending.size() < sizeof(int32_t)) return;
    int32_t kind;
    std::memcpy(&kind, radio->pending.data(), sizeof kind);
    size_t size = kind == FLEET_PROGRESS ? sizeof(FleetProgress) : sizeof(FleetOutcome);
    if (radio->pending.size() < size) return;
    if (kind == FLEET_PROGRESS) {
      FleetProgress progress;
      std::memcpy(&progress, radio->pending.data(), sizeof progress);
      progressShow(static_cast<int>(index), progress.stage, progress.done, progress.total);
    } else {
      FleetOutcome outcome;
      std::memcpy(&outcome, radio->pending.data(), sizeof outcome);
      radio->outcome = outcome.outcome;
      radio->finished = true;
      progressResult(static_cast<int>(index), radioResultWord(radio->outcome.exitCode));
    }
    radio->pending.erase(radio->pending.begin(), radio->pending.begin() + static_cast<long>(size));
  }
}

// Each signal that came to the parent, passed on to every child once.
static void forwardSignals(const std::vector<FleetRadio>& radios) {
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
    if (!signalCame[i]) continue;
    signalCame[i] = 0;
    for (const FleetRadio& radio : radios)
      if (radio.pid > 0) kill(radio.pid, STOP_SIGNALS[i]);
  }
}

// Read every pipe until each child has closed its end; the stop signals are taken only while it
// waits (waiting is the mask then) and passed on to every child.
static void collect(std::vector<FleetRadio>* radios, const sigset_t& waiting) {
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<size_t> owners;
    for (size_t i = 0; i < radios->size(); ++i) {
      if ((*radios)[i].fd < 0) continue;
      fds.push_back(pollfd{(*radios)[i].fd, POLLIN, 0});
      owners.push_back(i);
    }
    if (fds.empty()) return;
    int ready = ppoll(fds.data(), fds.size(), nullptr, &waiting);
    forwardSignals(*radios);
    if (ready <= 0) continue;
    for (size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      FleetRadio& radio = (*radios)[owners[k]];
      uint8_t buffer[PIPE_BUF];
      ssize_t n = read(radio.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(radio.fd);
        radio.fd = -1;
        continue;
      }
      radio.pending.insert(radio.pending.end(), buffer, buffer + n);
      takeMessages(&radio, owners[k]);
    }
  }
}

// A radio whose process ended without telling its outcome.
static void markLost(FleetRadio* radio, int status) {
  std::memset(&radio->outcome, 0, sizeof radio->outcome);
  radio->outcome.exitCode = EXIT_LINK;
  if (radio->pid < 0)
    std::snprintf(radio->outcome.reason, RADIO_TEXT_SIZE, "no process could be started for this port");
  else if (WIFSIGNALED(status))
    std::snprintf(radio->outcome.reason, RADIO_TEXT_SIZE, "its process was ended by signal %d",
                  WTERMSIG(status));
  else
    std::snprintf(radio->outcome.reason, RADIO_TEXT_SIZE, "its process ended without a result");
}

static std::string orDash(const char* text) {
  return text[0] != '\0' ? text : "-";
}

static void printOutcome(const FleetPlan& plan, const std::string& port, const RadioOutcome& outcome) {
  // Done: the files it made; otherwise what went wrong (and the backup, which is kept either way).
  std::string detail = outcome.exitCode == EXIT_DONE ? "" : outcome.reason;
  if (outcome.outputFile[0] != '\0' && outcome.exitCode == EXIT_DONE)
    detail = std::string("file ") + outcome.outputFile;
  if (outcome.backupFile[0] != '\0')
    detail += (detail.empty() ? "" : "; ") + std::string("backup ") + outcome.backupFile;
  // A read into standard output leaves it to the data file alone.
  FILE* summary = plan.job.verb == VERB_READ && plan.job.output == "-" ? stderr : stdout;
  std::fprintf(summary, "%s\t%s\t%s\t%s\t%s\n", port.c_str(), orDash(outcome.model).c_str(),
               radioResultWord(outcome.exitCode), orDash(outcome.sha256).c_str(), detail.c_str());
  if (outcome.exitCode == EXIT_DONE) return;
  const char* verb = verbName(plan.job.verb);
  std::fprintf(stderr, "zep71r %s: %s: %s\n", verb, port.c_str(), outcome.reason);
  if (outcome.backupFile[0] != '\0')
    std::fprintf(stderr, "zep71r %s: %s: the radio's old image is kept in %s\n", verb, port.c_str(),
                 outcome.backupFile);
  for (int16_t i = 0; i < outcome.differingCount; ++i) {
    const int16_t at = outcome.differing[i];
    std::string radioBytes, fileBytes;
    for (int b = 0; b < BLOCK_LENGTH; ++b) {
      char cell[4];
      std::snprintf(cell, sizeof cell, " %02X", outcome.readBack[at + b]);
      radioBytes += cell;
      std::snprintf(cell, sizeof cell, " %02X", plan.job.file.bytes[at + b]);
      fileBytes += cell;
    }
    std::fprintf(stderr, "zep71r %s: %s: block 0x%03X differs: radio%s, file%s\n", verb, port.c_str(),
                 static_cast<unsigned>(at), radioBytes.c_str(), fileBytes.c_str());
  }
}

// A child process for every port, each with the write end of a pipe of its own; a port whose
// pipe or fork failed keeps pid -1 (or fd -1) and is counted as lost.
static void startChildren(const FleetPlan& plan, std::vector<FleetRadio>* radios, pid_t parent,
                          const sigset_t& unblocked) {
  for (size_t i = 0; i < plan.ports.size(); ++i) {
    FleetRadio& radio = (*radios)[i];
    radio.pid = -1;
    radio.fd = -1;
    radio.finished = false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) continue;
    radio.pid = fork();
    if (radio.pid == 0) {
      for (size_t j = 0; j < i; ++j)
        if ((*radios)[j].fd >= 0) close((*radios)[j].fd);
      close(ends[0]);
      runChild(plan, i, ends[1], parent, unblocked);
    }
    close(ends[1]);
    if (radio.pid < 0) {
      close(ends[0]);
      continue;
    }
    radio.fd = ends[0];
  }
}

// Every child waited for; one that sent no outcome is lost, shown and logged as such. The exit
// code of each radio, in the order of the ports.
static std::vector<int> waitForChildren(const FleetPlan& plan, std::vector<FleetRadio>* radios) {
  std::vector<int> codes;
  for (size_t i = 0; i < radios->size(); ++i) {
    FleetRadio& radio = (*radios)[i];
    int status = 0;
    if (radio.pid > 0)
      while (waitpid(radio.pid, &status, 0) < 0 && errno == EINTR) {
      }
    if (!radio.finished) {
      markLost(&radio, status);
      progressResult(static_cast<int>(i), radioResultWord(radio.outcome.exitCode));
      if (plan.logFd >= 0) auditLogAppend(plan.logFd, auditEntryOf(plan, plan.ports[i], radio.outcome));
    }
    codes.push_back(radio.outcome.exitCode);
  }
  return codes;
}

int runFleet(const FleetPlan& plan) {
  std::fflush(stdout);
  std::fflush(stderr);
  // The stop signals are blocked except while the parent waits for its children, and SIGTSTP until
  // the summary is printed: the shell sees the job stop only once the radios are done.
  sigset_t held, original, waiting;
  sigemptyset(&held);
  addProgramSignals(&held);
  sigprocmask(SIG_BLOCK, &held, &original);
  waiting = original;
  for (int sig : STOP_SIGNALS) sigdelset(&waiting, sig);
  sigaddset(&waiting, SIGTSTP);
  sigset_t unblocked = original;  // what the children start from
  for (int sig : STOP_SIGNALS) sigdelset(&unblocked, sig);
  struct sigaction action {};
  struct sigaction previous[STOP_SIGNAL_COUNT], previousPipe;
  action.sa_handler = onParentSignal;
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) sigaction(STOP_SIGNALS[i], &action, &previous[i]);
  // An output that went away (a pipe whose reader ended with the session) is no reason to leave
  // the children unwaited for.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, &previousPipe);
  const pid_t parent = getpid();

  std::vector<FleetRadio> radios(plan.ports.size());
  startChildren(plan, &radios, parent, unblocked);
  progressBegin(plan.ports, STDERR_FILENO, isatty(STDERR_FILENO) == 1);
  collect(&radios, waiting);
  const std::vector<int> codes = waitForChildren(plan, &radios);
  progressEnd();
  for (size_t i = 0; i < radios.size(); ++i) printOutcome(plan, plan.ports[i], radios[i].outcome);
  std::fflush(stdout);
  std::fflush(stderr);

  // A signal that came after the last wait still ends the run by itself.
  sigset_t pending;
  sigpending(&pending);
  for (int sig : STOP_SIGNALS)
    if (fleetSignal == 0 && sigismember(&pending, sig)) fleetSignal = sig;
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) sigaction(STOP_SIGNALS[i], &previous[i], nullptr);
  sigaction(SIGPIPE, &previousPipe, nullptr);
  if (fleetSignal != 0) {
    // Every port is back and the log says how far each radio came: end as the signal asked.
    signal(fleetSignal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, fleetSignal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(fleetSignal);
  }
  sigprocmask(SIG_SETMASK, &original, nullptr);
  return fleetExitCode(codes);
}
