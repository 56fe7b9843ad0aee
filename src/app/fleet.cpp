// A verb's radios, one child process per port: the fork and the child's work, the progress and
// outcome records through a pipe, the signals passed on, the summary and the exit code.
#include "app/fleet.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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
#include "app/verb_files.h"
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

// Travels as raw bytes between forked copies of one program, so both ends agree on the layout.
// kind must stay the first member here and in FleetOutcome, because takeMessages reads it before
// it knows the size.
struct FleetProgress {
  int32_t kind;
  int16_t stage;
  int16_t done;
  int16_t total;
};

constexpr int FLEET_TIME_SIZE = 32;  // an auditTimeNow text and its terminator

struct FleetOutcome {
  int32_t kind;
  char time[FLEET_TIME_SIZE];  // when the work ended, as the log line says it
  RadioOutcome outcome;
};

static_assert(sizeof(FleetOutcome) <= PIPE_BUF, "an outcome must reach the parent in one piece");

// A message as the parent reads it: the kind, which both begin with, says which.
union FleetMessage {
  int32_t kind;
  FleetProgress progress;
  FleetOutcome outcome;
};

static size_t fleetMessageSize(int32_t kind) {
  return kind == FLEET_PROGRESS ? sizeof(FleetProgress) : sizeof(FleetOutcome);
}

// One radio as the parent sees it.
struct FleetRadio {
  bool finished;  // its outcome came (or was made for it) and was reported
  RadioOutcome outcome;
};

// What the parent has said of the radios so far.
struct FleetReporting {
  RadioTotals totals;
  rlim_t openFileLimit;  // the limit of open files the run has (raised to its hard limit)
};

// The run as the parent's pipe reading sees it.
struct FleetRun {
  const FleetPlan* plan;
  FleetReporting* reporting;
  std::vector<FleetChild>* children;
  std::vector<FleetRadio>* radios;
};

// The signals that end a terminal session: the parent passes each on to its children and ends by
// the first once they are done; each child stops its radio's work as the signal says.
static const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int STOP_SIGNAL_COUNT = FLEET_STOP_SIGNAL_COUNT;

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

// Codes {0, 1} give 1, {0, 3} give 6, {3, 3} give 3 and {3, 5} give 3. An empty list gives 0,
// since nothing failed.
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
    // A run of replaced characters shrinks to one underscore, so "://" becomes a single "_".
    if (shown == '_' && !safe.empty() && safe.back() == '_') continue;
    safe.push_back(shown);
  }
  return trace + "." + safe;
}

void fleetOpenTrace(const FleetPlan& plan, size_t index) {
  if (plan.trace.empty()) return;
  char reason[256];
  serialTraceOpen(fleetTracePath(plan.trace, plan.ports[index], plan.ports.size()).c_str(), reason,
                  sizeof reason);
}

void fleetWriteWhole(int fd, const void* data, size_t size) {
  ssize_t n;
  do {
    n = write(fd, data, size);
  } while (n < 0 && errno == EINTR);
}

// The parent is told of a stage's start and end and, between them, at most every
// FLEET_PROGRESS_INTERVAL_MS: a message for every block would wake it 128 times a read, and cost
// the radio's process a write between each block's answer and the next request.
bool fleetProgressDue(int16_t done, int16_t total) {
  static uint64_t lastReported = 0;
  const uint64_t now = hostMonotonicMillis();
  if (done != 0 && done != total && now < lastReported + FLEET_PROGRESS_INTERVAL_MS) return false;
  lastReported = now;
  return true;
}

static void reportProgress(int16_t stage, int16_t done, int16_t total) {
  if (!fleetProgressDue(done, total)) return;
  FleetProgress message{FLEET_PROGRESS, stage, done, total};
  fleetWriteWhole(childReportFd, &message, sizeof message);
}

static RadioReport reportOf(const FleetPlan& plan, size_t index, const char* time,
                            const RadioOutcome& outcome) {
  return makeRadioReport(plan.job.verb, plan.ports[index], plan.fileName, plan.run, time, outcome);
}

void fleetChildBegin(void (*handler)(int), const FleetSignals& signals) {
  struct sigaction action {};
  action.sa_handler = handler;  // no SA_RESTART: a wait ends at once and the stop is seen
  for (int sig : STOP_SIGNALS) sigaction(sig, &action, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGHUP);
  if (getppid() != signals.parent) handler(SIGHUP);
  sigset_t mask = signals.unblocked;
  sigaddset(&mask, SIGTSTP);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  installBatchConsole();
  installTimerTick();
}

// The child of one port: its work, its log line, its outcome to the parent. Never returns. The
// stop signals come as the parent held them (blocked); SIGTSTP stays blocked, as the child's work
// is its whole life. A parent that dies sends SIGHUP (checked once here, as it may be gone already).
[[noreturn]] static void runChild(const void* context, size_t index, int reportFd,
                                  const FleetSignals& signals) {
  const FleetPlan& plan = *static_cast<const FleetPlan*>(context);
  fleetChildBegin(onChildSignal, signals);
  childReportFd = reportFd;
  fleetOpenTrace(plan, index);
  RadioJob job = plan.job;
  job.port = plan.ports[index];
  job.progress = reportProgress;
  FleetOutcome message;
  message.kind = FLEET_OUTCOME;
  runRadioJob(job, &message.outcome);
  serialTraceClose();
  std::snprintf(message.time, sizeof message.time, "%s", auditTimeNow().c_str());
  if (plan.logFd >= 0) auditLogAppend(plan.logFd, reportOf(plan, index, message.time, message.outcome));
  fleetWriteWhole(reportFd, &message, sizeof message);
  _exit(message.outcome.exitCode);
}

// A radio that ended, said at once: its summary line (on stderr for a read into standard
// output, which holds the data file), its messages on stderr, and its result on its progress line.
// A radio whose process was lost is logged here first, as that process could not.
static void reportRadio(const FleetPlan& plan, FleetReporting* reporting, size_t index, const char* time,
                        const RadioOutcome& outcome) {
  const RadioReport report = reportOf(plan, index, time, outcome);
  if (outcome.processLost && plan.logFd >= 0) auditLogAppend(plan.logFd, report);
  const std::string line = plan.json ? radioReportJson(report) : radioReportText(report);
  progressHide();
  if (plan.job.verb == VERB_READ && plan.job.output == "-")
    std::fputs(line.c_str(), stderr);
  else
    verbPrint(line);
  std::fputs(radioReportNotes(report, outcome, plan.job.file).c_str(), stderr);
  std::fflush(stderr);
  progressResult(static_cast<int>(index), report.result.c_str());
  countRadio(&reporting->totals, outcome.exitCode);
}

// Take the complete messages of a radio's pipe.
static void takeMessages(void* context, size_t index) {
  FleetRun& run = *static_cast<FleetRun*>(context);
  FleetChild& child = (*run.children)[index];
  FleetRadio* radio = &(*run.radios)[index];
  FleetMessage message;
  while (fleetNextMessage(&child, fleetMessageSize, &message) != 0) {
    if (message.kind == FLEET_PROGRESS) {
      const FleetProgress& progress = message.progress;
      progressShow(static_cast<int>(index), progress.stage, progress.done, progress.total);
    } else if (!radio->finished) {
      FleetOutcome& outcome = message.outcome;
      outcome.time[FLEET_TIME_SIZE - 1] = '\0';
      radio->outcome = outcome.outcome;
      radio->finished = true;
      reportRadio(*run.plan, run.reporting, index, outcome.time, radio->outcome);
    }
  }
}

size_t fleetNextMessage(FleetChild* child, size_t (*sizeOf)(int32_t kind), void* message) {
  if (child->pending.size() < sizeof(int32_t)) return 0;
  int32_t kind;
  std::memcpy(&kind, child->pending.data(), sizeof kind);
  const size_t size = sizeOf(kind);
  if (child->pending.size() < size) return 0;
  std::memcpy(message, child->pending.data(), size);
  child->pending.erase(child->pending.begin(), child->pending.begin() + static_cast<long>(size));
  return size;
}

// Each signal that came to the parent, passed on to every child once.
static void forwardSignals(const std::vector<FleetChild>& children) {
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
    if (!signalCame[i]) continue;
    signalCame[i] = 0;
    for (const FleetChild& child : children)
      if (child.pid > 0) kill(child.pid, STOP_SIGNALS[i]);
  }
}

// Read every pipe until each child has closed its end; the stop signals are taken only while it
// waits (waiting is the mask then) and passed on to every child.
void fleetCollect(std::vector<FleetChild>* children, const FleetSignals& signals,
                  void (*take)(void* context, size_t index), void* context) {
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<size_t> owners;
    for (size_t i = 0; i < children->size(); ++i) {
      if ((*children)[i].fd < 0) continue;
      fds.push_back(pollfd{(*children)[i].fd, POLLIN, 0});
      owners.push_back(i);
    }
    if (fds.empty()) return;
    int ready = ppoll(fds.data(), fds.size(), nullptr, &signals.waiting);
    forwardSignals(*children);
    if (ready <= 0) continue;
    for (size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      FleetChild& child = (*children)[owners[k]];
      uint8_t buffer[PIPE_BUF];
      ssize_t n = read(child.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(child.fd);
        child.fd = -1;
      } else {
        child.pending.insert(child.pending.end(), buffer, buffer + n);
      }
      take(context, owners[k]);
    }
  }
}

// A radio whose process ended without telling its outcome, or could not be started (why: the
// errno of its pipe or fork).
void fleetLostOutcome(const FleetChild& child, int status, rlim_t openFileLimit, RadioOutcome* outcome) {
  std::memset(outcome, 0, sizeof *outcome);
  outcome->exitCode = EXIT_LINK;
  outcome->processLost = true;
  char* reason = outcome->reason;
  if (child.pid < 0 && (child.startError == EMFILE || child.startError == ENFILE))
    std::snprintf(
        reason, RADIO_TEXT_SIZE,
        "no process could be started for this port: %s (even raised to its hard limit, the limit of "
        "open files, %llu, is too low for this many ports: ask for a higher one, or give fewer ports)",
        std::strerror(child.startError), static_cast<unsigned long long>(openFileLimit));
  else if (child.pid < 0)
    std::snprintf(reason, RADIO_TEXT_SIZE, "no process could be started for this port: %s",
                  std::strerror(child.startError != 0 ? child.startError : EAGAIN));
  else if (WIFSIGNALED(status))
    std::snprintf(reason, RADIO_TEXT_SIZE, "its process was ended by signal %d", WTERMSIG(status));
  else
    std::snprintf(reason, RADIO_TEXT_SIZE, "its process ended without a result");
}

rlim_t fleetRaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) return raised.rlim_cur;
  }
  return limit.rlim_cur;
}

// A child process for every entry, each with the write end of a pipe of its own; one whose pipe
// or fork failed keeps pid -1 (or fd -1).
void fleetStartChildren(std::vector<FleetChild>* children, FleetChildWork work, const void* context,
                        const FleetSignals& signals) {
  for (size_t i = 0; i < children->size(); ++i) {
    FleetChild& child = (*children)[i];
    child.pid = -1;
    child.startError = 0;
    child.fd = -1;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      child.startError = errno;
      continue;
    }
    child.pid = fork();
    if (child.pid == 0) {
      for (size_t j = 0; j < i; ++j)
        if ((*children)[j].fd >= 0) close((*children)[j].fd);
      close(ends[0]);
      work(context, i, ends[1], signals);
      _exit(EXIT_LINK);  // a work returns never; should one, its port is lost
    }
    if (child.pid < 0) child.startError = errno;
    close(ends[1]);
    if (child.pid < 0) {
      close(ends[0]);
      continue;
    }
    child.fd = ends[0];
  }
}

int fleetWaitChild(const FleetChild& child) {
  int status = 0;
  if (child.pid > 0)
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
  return status;
}

// Every child waited for; one that sent no outcome is lost, reported and logged as such. The exit
// code of each radio, in the order of the ports.
static std::vector<int> waitForChildren(const FleetPlan& plan, FleetReporting* reporting,
                                        const std::vector<FleetChild>& children,
                                        std::vector<FleetRadio>* radios) {
  std::vector<int> codes;
  for (size_t i = 0; i < radios->size(); ++i) {
    FleetRadio& radio = (*radios)[i];
    const int status = fleetWaitChild(children[i]);
    if (!radio.finished) {
      fleetLostOutcome(children[i], status, reporting->openFileLimit, &radio.outcome);
      radio.finished = true;
      reportRadio(plan, reporting, i, auditTimeNow().c_str(), radio.outcome);
    }
    codes.push_back(radio.outcome.exitCode);
  }
  return codes;
}

void fleetHoldSignals(FleetSignals* signals) {
  std::fflush(stdout);
  std::fflush(stderr);
  // The stop signals are blocked except while the parent waits for its children, and SIGTSTP until
  // the run ends: the shell sees the job stop only once the radios are done.
  sigset_t held;
  sigemptyset(&held);
  addProgramSignals(&held);
  sigprocmask(SIG_BLOCK, &held, &signals->original);
  signals->waiting = signals->original;
  for (int sig : STOP_SIGNALS) sigdelset(&signals->waiting, sig);
  sigaddset(&signals->waiting, SIGTSTP);
  signals->unblocked = signals->original;  // what the children start from
  for (int sig : STOP_SIGNALS) sigdelset(&signals->unblocked, sig);
  struct sigaction action {};
  action.sa_handler = onParentSignal;
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) sigaction(STOP_SIGNALS[i], &action, &signals->previous[i]);
  signals->parent = getpid();
}

int fleetSignalCame() {
  return fleetSignal;
}

void fleetEndAsSignalled(FleetSignals* signals) {
  std::fflush(stdout);
  std::fflush(stderr);
  // A signal that came after the last wait still ends the run by itself.
  sigset_t pending;
  sigpending(&pending);
  for (int sig : STOP_SIGNALS)
    if (fleetSignal == 0 && sigismember(&pending, sig)) fleetSignal = sig;
  for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) sigaction(STOP_SIGNALS[i], &signals->previous[i], nullptr);
  if (fleetSignal != 0) {
    // Every port is back and the log says how far each radio came: end as the signal asked.
    signal(fleetSignal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, fleetSignal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(fleetSignal);
  }
  sigprocmask(SIG_SETMASK, &signals->original, nullptr);
}

int runFleet(const FleetPlan& plan) {
  FleetSignals signals;
  fleetHoldSignals(&signals);
  FleetReporting reporting;
  reporting.openFileLimit = fleetRaiseOpenFileLimit();
  std::vector<FleetChild> children(plan.ports.size());
  std::vector<FleetRadio> radios(plan.ports.size(), FleetRadio{false, {}});
  fleetStartChildren(&children, runChild, &plan, signals);
  progressBegin(plan.ports, STDERR_FILENO, isatty(STDERR_FILENO) == 1);
  FleetRun run{&plan, &reporting, &children, &radios};
  fleetCollect(&children, signals, takeMessages, &run);
  const std::vector<int> codes = waitForChildren(plan, &reporting, children, &radios);
  progressEnd();
  std::fputs(radioTotalsText(verbName(plan.job.verb), reporting.totals).c_str(), stderr);
  fleetEndAsSignalled(&signals);
  return fleetExitCode(codes);
}
