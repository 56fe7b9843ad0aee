// One port of the bench station: the quiet wait for a radio, its write, its audit line, and the
// wait for it to go; a missing port tried again.
#include "app/station_port.h"

#include <cstdio>
#include <cstring>

#include "app/audit_log.h"
#include "app/fleet.h"
#include "app/verb_options.h"
#include "platform/console.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"

volatile sig_atomic_t stationPortEndRequested = 0;

// The radio being worked on, for the progress call of its work.
struct StationPortState {
  const StationSink* sink;  // where its events go
  int32_t sequence;         // its number
};

static StationPortState portState = {nullptr, 0};

static StationEvent eventOf(int32_t kind, int32_t sequence) {
  StationEvent event;
  std::memset(&event, 0, sizeof event);
  event.kind = kind;
  event.sequence = sequence;
  std::snprintf(event.time, sizeof event.time, "%s", auditTimeNow().c_str());
  return event;
}

static void tell(const StationSink& sink, const StationEvent& event, const RadioOutcome* outcome = nullptr) {
  sink.event(sink.context, event, outcome);
}

// Told as a fleet's child tells it: a message (and its time) for every block would cost the
// radio's work a write and a clock reading between each block's answer and the next request.
static void tellProgress(int16_t stage, int16_t done, int16_t total) {
  if (!fleetProgressDue(done, total)) return;
  StationEvent event = eventOf(STATION_PROGRESS, portState.sequence);
  event.stage = stage;
  event.done = done;
  event.total = total;
  tell(*portState.sink, event);
}

// The host's reason for the port's failure, without the port in front, which the events name.
static std::string hostReason(const std::string& port) {
  return serialDeviceError[0] == '\0' ? "it cannot be opened" : serialDeviceErrorWithout(port.c_str());
}

// The port is missing: said once for each reason, as the attempts go on.
static void tellMissing(const StationSink& sink, const std::string& port, const char* what,
                        std::string* lastReason) {
  const std::string reason = what + hostReason(port);
  if (reason == *lastReason) return;
  *lastReason = reason;
  StationEvent event = eventOf(STATION_PORT_MISSING, 0);
  std::snprintf(event.reason, sizeof event.reason, "%s", reason.c_str());
  tell(sink, event);
}

// Until `until` on the program's clock, or until the end is asked (a signal ends a wait).
static void waitUntil(uint64_t until) {
  while (stationPortEndRequested == 0 && clockMillis() < until) {
    requestWakeAt(until);
    platformIdle();
  }
}

// One identification request on the open link, after what the line brought before it was
// dropped: true when the radio gave its whole identification and confirmed it.
static bool radioAnswers(RadioLink& link, IdentificationReply* reply) {
  resetReceiveRing(link);
  return identifyRadio(link, reply) == 0;
}

// The radio that answered: its work, with the link of the work's own; its audit line; its end.
static void workOnRadio(const StationPortJob& portJob, const StationSink& sink, int32_t sequence,
                        const IdentificationReply& reply) {
  StationEvent found = eventOf(STATION_RADIO_FOUND, sequence);
  std::memcpy(found.identification, reply.bytes, IDENTIFICATION_LENGTH);
  tell(sink, found);
  portState = StationPortState{&sink, sequence};
  RadioJob job = portJob.job;
  job.progress = tellProgress;
  static RadioOutcome outcome;  // large: kept off the stack
  runRadioJob(job, &outcome);
  StationEvent ended = eventOf(STATION_RADIO_ENDED, sequence);
  RadioReport report =
      makeRadioReport(VERB_STATION, job.port, portJob.fileName, portJob.run, ended.time, outcome);
  report.sequence = sequence;
  if (portJob.logFd >= 0) auditLogAppend(portJob.logFd, report);
  tell(sink, ended, &outcome);
  portState = StationPortState{nullptr, 0};
}

void stationServePort(const StationPortJob& portJob, const StationSink& sink) {
  const char* port = portJob.job.port.c_str();
  RadioLink link;
  bool open = false;
  bool radioHere = false;  // the radio last worked on still answers
  int unanswered = 0;      // requests it left unanswered in a row
  int32_t sequence = 0;
  std::string missing;  // what was said of the port missing ("" while it is there)
  while (stationPortEndRequested == 0) {
    if (!open) {
      if (openLink(link, port) != 0) {
        tellMissing(sink, portJob.job.port, "", &missing);
        link.linkOps.close(link);
        waitUntil(clockMillis() + STATION_PORT_RETRY_MS);
        continue;
      }
      open = true;
      missing.clear();
      if (!radioHere) tell(sink, eventOf(STATION_WAITING, 0));
    }
    const uint64_t next = clockMillis() + STATION_PROBE_INTERVAL_MS;
    IdentificationReply reply;
    const bool answered = radioAnswers(link, &reply);
    if (!answered && linkLost(link)) {
      // An adapter unplugged: whatever comes back on it is a new radio.
      tellMissing(sink, portJob.job.port, "the port went away: ", &missing);
      link.linkOps.close(link);
      open = false;
      radioHere = false;
      waitUntil(clockMillis() + STATION_PORT_RETRY_MS);
      continue;
    }
    if (answered && !radioHere) {
      link.linkOps.close(link);
      open = false;
      workOnRadio(portJob, sink, ++sequence, reply);
      radioHere = true;
      unanswered = 0;
      continue;
    }
    if (radioHere && answered) unanswered = 0;
    if (radioHere && !answered && ++unanswered >= STATION_GONE_PROBES) {
      radioHere = false;
      tell(sink, eventOf(STATION_RADIO_GONE, sequence));
    }
    waitUntil(next);
  }
  if (open) link.linkOps.close(link);
}
