// The radios of a verb, one process per port: the receive ring, the images, the tick count and
// the link state exist once per process, so every port gets a child of its own that runs the
// radio's work (app/radio_session) and tells the parent its progress and outcome through a pipe.
// The parent draws the progress, prints each radio's summary line (text or JSON, app/radio_report)
// as that radio ends, then the totals on stderr, and gives the exit code of the whole. SIGINT, SIGTERM and
// SIGQUIT stop every child after its current block; SIGHUP (and the parent's end, which its children learn at
// once) as well, but a write that has begun sending blocks is finished first. Each child gives its port back
// with its settings and logs how far it came; the parent passes the signal on, waits for its children, prints
// the summary and ends by the signal. SIGTSTP waits until the radios are done.
#pragma once
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/radio_report.h"
#include "app/radio_session.h"

// What the radios are to do.
struct FleetPlan {
  RadioJob job;                    // the work of every radio; its port and progress are each child's
  std::vector<std::string> ports;  // one radio each, in the order given
  std::string fileName;            // write, verify: the data file's path, for the log
  std::string trace;               // --trace FILE ("" none)
  int logFd;                       // the audit log opened for appending, -1 none
  bool json;                       // --json: the summary lines as JSON
  RunIdentity run;                 // who runs it and where, and the run's id
};

int runFleet(const FleetPlan& plan);  // the exit code of the whole; ends by a signal that stopped it
// The exit code of a fleet from its radios' codes: every radio done (0) or compared (1): the
// highest of them; none done and all alike: that code; none done and unlike: the lowest; else 6.
int fleetExitCode(const std::vector<int>& codes);
// The trace file of a port: FILE itself for one port, FILE.PORT for each of several (the port
// without /dev/ or its first '/', every character but letters, digits, '.', '-' and '_' as '_').
std::string fleetTracePath(const std::string& trace, const std::string& port, size_t portCount);

// The parts of a run of one process per port, which the bench station (app/station) runs on too.

// The stop signals of the parent of such a run: blocked except while it waits for its children,
// passed on to each child, and the first of them ending the run once the children are done. SIGTSTP
// is held until the run ends.
constexpr int FLEET_STOP_SIGNAL_COUNT = 4;  // SIGINT, SIGTERM, SIGHUP, SIGQUIT

struct FleetSignals {
  pid_t parent;        // the parent's process
  sigset_t original;   // the mask before the run
  sigset_t waiting;    // the mask while the parent waits: the stop signals let in
  sigset_t unblocked;  // what a child starts from
  struct sigaction previous[FLEET_STOP_SIGNAL_COUNT];
};

void fleetHoldSignals(FleetSignals* signals);  // stdout and stderr flushed, the signals taken
// The handlers given back; when a stop signal came (also one still pending), the run ends by it
// (no return); else the mask given back.
void fleetEndAsSignalled(FleetSignals* signals);
int fleetSignalCame();  // the first stop signal that came to the parent, 0 none

// One child process of a run and the pipe it reports through.
struct FleetChild {
  pid_t pid;                     // its process, -1 when it could not be started
  int startError;                // why it could not be started (an errno), 0 none
  int fd;                        // the read end of its pipe, -1 once closed
  std::vector<uint8_t> pending;  // bytes of a message not yet complete
};

// A child's work: it reports through reportFd and never returns.
using FleetChildWork = void (*)(const void* context, size_t index, int reportFd, const FleetSignals& signals);
// A child for every entry of *children (each with the write end of a pipe of its own); one whose
// pipe or fork failed keeps pid -1 (or fd -1) and its startError.
void fleetStartChildren(std::vector<FleetChild>* children, FleetChildWork work, const void* context,
                        const FleetSignals& signals);
// In a child: the stop signals go to handler (which a wait ends at), the parent's end comes as
// SIGHUP (and handler(SIGHUP) at once when it has gone already), SIGTSTP stays blocked; then the
// batch console and the timer tick. SIGPIPE stays ignored as every verb has it (app/verbs), so a
// closed pipe is a failed write.
void fleetChildBegin(void (*handler)(int), const FleetSignals& signals);
// In a child: the trace of --trace opened for its port (fleetTracePath); the port goes without
// one that cannot be opened (the verb checked beforehand that each can be appended to).
void fleetOpenTrace(const FleetPlan& plan, size_t index);
void fleetWriteWhole(int fd, const void* data, size_t size);  // one write, again after EINTR
// In a child: whether a progress call of its radio's work (bytes done of total) is told to the
// parent: a stage's start and end always, between them at most every FLEET_PROGRESS_INTERVAL_MS.
constexpr uint64_t FLEET_PROGRESS_INTERVAL_MS = 100;
bool fleetProgressDue(int16_t done, int16_t total);
// Read every child's pipe until each has closed it: take(context, index) after bytes came into
// its pending bytes, and once more after its pipe closed (fd -1). Each stop signal that comes
// meanwhile is passed on to every child.
void fleetCollect(std::vector<FleetChild>* children, const FleetSignals& signals,
                  void (*take)(void* context, size_t index), void* context);
// In the parent: the next complete message of a child's pending bytes, each beginning with its
// kind (an int32_t) and sizeOf(kind) bytes long, copied to *message (which holds the largest) and
// taken from them: its size, 0 when none is complete yet.
size_t fleetNextMessage(FleetChild* child, size_t (*sizeOf)(int32_t kind), void* message);
int fleetWaitChild(const FleetChild& child);  // its wait status (0 for one never started)
// The outcome of a radio whose process ended (wait status) without telling it, or never started.
void fleetLostOutcome(const FleetChild& child, int status, rlim_t openFileLimit, RadioOutcome* outcome);
// The soft limit of open files raised to the hard limit (the parent keeps a pipe to every child):
// the limit the run has.
rlim_t fleetRaiseOpenFileLimit();
