// The bench station's processes: one per port serving it, and the parent that shows, prints and
// counts what they tell it, ends them once enough radios were done, and gives the exit code.
#include "app/station.h"

#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/audit_log.h"
#include "app/exit_codes.h"
#include "app/fleet.h"
#include "app/printable_text.h"
#include "app/station_display.h"
#include "app/station_port.h"
#include "app/verb_files.h"
#include "app/verb_options.h"
#include "platform/serial_trace.h"

// A port's message to the parent, written whole with one write (at most PIPE_BUF bytes): its
// event, and after a radio's end that radio's outcome as well.
struct StationMessage {
  StationEvent event;
  RadioOutcome outcome;  // STATION_RADIO_ENDED only
};

static_assert(sizeof(StationMessage) <= PIPE_BUF, "a radio's end must reach the parent in one piece");

static size_t messageSize(int32_t kind) {
  return kind == STATION_RADIO_ENDED ? sizeof(StationMessage) : offsetof(StationMessage, outcome);
}

// --- a port's process ---

static void sendEvent(void* context, const StationEvent& event, const RadioOutcome* outcome) {
  static StationMessage message;
  message.event = event;
  if (outcome != nullptr) message.outcome = *outcome;
  fleetWriteWhole(*static_cast<const int*>(context), &message, messageSize(event.kind));
}

// SIGINT and SIGHUP (the parent's end too) end the port once its radio is done; SIGTERM and
// SIGQUIT stop the radio's work after its current block as well.
static void onPortSignal(int signal) {
  stationPortEndRequested = 1;
  if (signal == SIGTERM || signal == SIGQUIT) radioJobStopRequested = RADIO_STOP_INTERRUPT;
}

[[noreturn]] static void runPort(const void* context, size_t index, int reportFd,
                                 const FleetSignals& signals) {
  const FleetPlan& plan = static_cast<const StationPlan*>(context)->fleet;
  fleetChildBegin(onPortSignal, signals);
  fleetOpenTrace(plan, index);
  StationPortJob portJob{plan.job, plan.fileName, plan.logFd, plan.run};
  portJob.job.port = plan.ports[index];
  int fd = reportFd;
  stationServePort(portJob, StationSink{sendEvent, &fd});
  serialTraceClose();
  _exit(EXIT_DONE);
}

// --- the parent ---

// The station as the parent sees it.
struct StationRun {
  const StationPlan* plan;
  std::vector<FleetChild>* children;
  std::vector<StationPortView> views;  // each port as shown: SHOW_WORKING while a radio is worked on
  RadioTotals totals;
  std::vector<int> codes;  // of every radio, and of a port whose process ended before its time
  bool terminal;           // the views are drawn on stderr
  bool endAsked;           // --count was reached: the ports were asked to end
  rlim_t openFileLimit;
};

int stationExitCode(const std::vector<int>& codes) {
  bool anyDone = false, allDone = true;
  for (int code : codes) {
    if (code == EXIT_DONE)
      anyDone = true;
    else
      allDone = false;
  }
  if (allDone) return EXIT_DONE;
  return anyDone ? EXIT_FLEET_MIXED : fleetExitCode(codes);
}

// Text on standard output, with the views taken away while it is printed.
static void printLine(StationRun* run, const std::string& line) {
  if (run->terminal) stationDisplayHide();
  verbPrint(line);
}

static void say(StationRun* run, const std::string& text) {
  if (run->terminal) stationDisplayHide();
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Each port asked to end once its radio is done (SIGHUP, which a port takes as the end of its
// parent's session).
static void askPortsToEnd(StationRun* run) {
  run->endAsked = true;
  for (const FleetChild& child : *run->children)
    if (child.pid > 0) kill(child.pid, SIGHUP);
}

// A radio ended: its summary line, its messages, its count and the bell; the end once --count
// radios were done. A radio whose port's process was lost is logged here first, as that process
// could not.
static void radioEnded(StationRun* run, size_t index, const StationEvent& event,
                       const RadioOutcome& outcome) {
  const StationPlan& station = *run->plan;
  const FleetPlan& plan = station.fleet;
  RadioReport report =
      makeRadioReport(VERB_STATION, plan.ports[index], plan.fileName, plan.run, event.time, outcome);
  report.sequence = event.sequence;
  if (outcome.processLost && plan.logFd >= 0) auditLogAppend(plan.logFd, report);
  printLine(run, plan.json ? radioReportJson(report) : radioReportText(report));
  say(run, radioReportNotes(report, outcome, plan.job.file));
  countRadio(&run->totals, outcome.exitCode);
  run->codes.push_back(outcome.exitCode);
  if (run->terminal && !station.quiet) stationDisplayBell();
  if (station.count > 0 && run->totals.done >= station.count && !run->endAsked) {
    say(run, "zep71r station: " + std::to_string(run->totals.done) + " radio" +
                 (run->totals.done == 1 ? "" : "s") +
                 " done; ending once the radios being written are done\n");
    askPortsToEnd(run);
  }
}

// A port's process ended (or never started): a radio it was working on is lost, logged and
// reported as such; a port that ended before it was asked to is said to be out of service.
static void portEnded(StationRun* run, size_t index) {
  FleetChild& child = (*run->children)[index];
  const int status = fleetWaitChild(child);
  RadioOutcome lost;
  fleetLostOutcome(child, status, run->openFileLimit, &lost);
  child.pid = child.pid > 0 ? 0 : child.pid;  // waited for: never signalled again
  // A port shows a radio at work from its finding to its end (its progress comes only between).
  if (run->views[index].show == SHOW_WORKING) {
    StationEvent event;
    std::memset(&event, 0, sizeof event);
    event.kind = STATION_RADIO_ENDED;
    event.sequence = run->views[index].sequence;
    std::snprintf(event.time, sizeof event.time, "%s", auditTimeNow().c_str());
    stationViewApply(&run->views[index], event, &lost);
    radioEnded(run, index, event, lost);
  }
  if (run->endAsked || fleetSignalCame() != 0) return;
  run->views[index].show = SHOW_FAILED;
  run->views[index].detail = lost.reason;
  run->codes.push_back(lost.exitCode);
  say(run,
      "zep71r station: " + run->views[index].port + ": " + lost.reason + "; this port is no longer served\n");
}

// The complete messages of a port's pipe, and its end once the pipe closed.
static void takeMessages(void* context, size_t index) {
  StationRun* run = static_cast<StationRun*>(context);
  const FleetPlan& plan = run->plan->fleet;
  FleetChild& child = (*run->children)[index];
  static StationMessage message;
  while (fleetNextMessage(&child, messageSize, &message) != 0) {
    StationEvent& event = message.event;
    const int32_t kind = event.kind;
    event.time[STATION_TIME_SIZE - 1] = '\0';
    event.reason[RADIO_TEXT_SIZE - 1] = '\0';
    const bool ended = kind == STATION_RADIO_ENDED;
    stationViewApply(&run->views[index], event, ended ? &message.outcome : nullptr);
    if (ended) {
      radioEnded(run, index, event, message.outcome);
    } else if (plan.json) {
      const std::string line = stationEventJson(plan.ports[index], plan.run, event);
      if (!line.empty()) printLine(run, line);
    } else if (!run->terminal) {
      say(run, stationEventLine(plan.ports[index], event));
    }
  }
  if (child.fd < 0) portEnded(run, index);
  if (run->terminal) stationDisplayDraw(run->views);
}

int runStation(const StationPlan& station) {
  const FleetPlan& plan = station.fleet;
  FleetSignals signals;
  fleetHoldSignals(&signals);
  std::vector<FleetChild> children(plan.ports.size());
  StationRun run{
      &station, &children, {}, {}, {}, isatty(STDERR_FILENO) == 1, false, fleetRaiseOpenFileLimit()};
  for (const std::string& port : plan.ports) {
    StationPortView view;
    view.port = printableText(port);
    run.views.push_back(view);
  }
  fleetStartChildren(&children, runPort, &station, signals);
  if (run.terminal) {
    stationDisplayBegin(STDERR_FILENO);
    stationDisplayDraw(run.views);
  }
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].fd < 0) portEnded(&run, i);
  // Every port's end was taken once its pipe closed (portEnded waited for its process).
  fleetCollect(&children, signals, takeMessages, &run);
  if (plan.json) printLine(&run, stationTotalsJson(plan.run, run.totals));
  // The last picture stays, the totals below it.
  if (run.terminal) stationDisplayDraw(run.views);
  std::fputs(radioTotalsText("station", run.totals).c_str(), stderr);
  fleetEndAsSignalled(&signals);
  return stationExitCode(run.codes);
}
