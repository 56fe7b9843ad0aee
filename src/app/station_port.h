// One port of the bench station: it waits for a radio by asking the identification at a quiet
// interval (nothing else goes out while no radio answers), writes the data file to each radio that
// answers as write does (app/radio_session: the same model check, backup and read-back, on a link
// that runRadioJob opens and closes), appends that radio's audit line with its number on the port,
// and then waits for the radio to go (two identifications unanswered) before it waits for the
// next, so that one radio is never written twice. A port that cannot be opened or goes away (an
// adapter unplugged) is tried again every few seconds. Each thing that happens is told to a sink:
// in the station's process of the port, the pipe to the parent (app/station).
#pragma once
#include <csignal>
#include <cstdint>
#include <string>

#include "app/radio_report.h"
#include "app/radio_session.h"
#include "radio/protocol.h"

constexpr int STATION_PROBE_INTERVAL_MS =
    500;                                     // the shortest time from one identification request to the next
constexpr int STATION_GONE_PROBES = 2;       // unanswered requests after which a radio has gone
constexpr int STATION_PORT_RETRY_MS = 3000;  // from one attempt to open a missing port to the next
constexpr int STATION_TIME_SIZE = 32;        // an auditTimeNow text and its terminator

// What happened on a port.
enum StationEventKind : int32_t {
  STATION_WAITING = 1,       // the port is open and no radio is on it
  STATION_PORT_MISSING = 2,  // the port could not be opened, or went away (reason); tried again
  STATION_RADIO_FOUND = 3,   // a radio answered (sequence, identification): its work begins
  STATION_PROGRESS = 4,      // its work: a stage, bytes done of total
  STATION_RADIO_ENDED = 5,   // its work ended (sequence, time, the outcome); it is waited out now
  STATION_RADIO_GONE = 6,    // it went away (sequence): the port waits for the next
};

// One event; a plain record, so that it goes through a pipe whole.
struct StationEvent {
  int32_t kind;      // StationEventKind
  int32_t sequence;  // the radio's number on its port, 1, 2, ...; 0 none
  int16_t stage;     // STATION_PROGRESS: a RadioStage, its bytes done of total
  int16_t done;
  int16_t total;
  uint8_t identification[IDENTIFICATION_LENGTH];  // STATION_RADIO_FOUND: as the radio gave it
  char time[STATION_TIME_SIZE];                   // when it happened, as the audit log says it
  char reason[RADIO_TEXT_SIZE];                   // STATION_PORT_MISSING: why
};

// What one port is to do.
struct StationPortJob {
  RadioJob job;          // the write of every radio; its port is this port's (progress is set here)
  std::string fileName;  // the data file, for the audit log
  int logFd;             // the audit log opened for appending, -1 none
  RunIdentity run;       // the station's run
};

// Where the events go: the outcome is that of a STATION_RADIO_ENDED, else nullptr.
struct StationSink {
  void (*event)(void* context, const StationEvent& event, const RadioOutcome* outcome);
  void* context;
};

// Set by a signal handler: the port's work ends once the radio being written is done (at once
// when none is). radioJobStopRequested stops the radio's own work sooner.
extern volatile sig_atomic_t stationPortEndRequested;

// Serve the port until the end is asked; the link is closed then.
void stationServePort(const StationPortJob& portJob, const StationSink& sink);
