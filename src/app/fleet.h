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
