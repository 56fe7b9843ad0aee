// zep71r read, write, verify, identify and station: everything judged before a radio is touched,
// then the plan handed to the fleet or the station.
#include "app/verb_radio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/audit_log.h"
#include "app/exit_codes.h"
#include "app/fleet.h"
#include "app/printable_text.h"
#include "app/radio_session.h"
#include "app/station.h"
#include "app/verb_files.h"
#include "core/model_table.h"
#include "radio/model_check.h"

// A file the run appends to (a trace) can be opened: EXIT_DONE, or the usage failure.
static int checkAppendable(int16_t verb, const std::string& path) {
  // A missing file is created and stays behind empty; without O_TRUNC an existing trace keeps its
  // content.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return verbUsageError(verb, "cannot open the trace file " + path + ": " + std::strerror(errno));
  close(fd);
  return EXIT_DONE;
}

// The outputs of a read: a directory for several radios; else a file, a directory, or "-" for
// standard output. A device node, a FIFO or a socket is refused before any radio is touched.
static int planOutput(const VerbOptions& options, FleetPlan* plan) {
  plan->job.output = options.output;
  if (options.output == "-") {
    plan->job.outputIsDirectory = false;
    if (options.ports.size() > 1)
      return verbUsageError(VERB_READ, "with several ports, -o names a directory (- is standard output)");
    return EXIT_DONE;
  }
  plan->job.outputIsDirectory = isHostDirectoryPath(options.output);
  std::string reason;
  if (plan->job.outputIsDirectory) {
    if (verbCheckDirectory(options.output, &reason) != EXIT_DONE) return verbFileFailure("read", reason);
    return EXIT_DONE;
  }
  if (options.ports.size() > 1)
    return verbUsageError(VERB_READ,
                          "with several ports, -o names a directory (" + options.output + " is none)");
  if (verbCheckReplaceable(options.output, &reason) != EXIT_DONE) return verbFileFailure("read", reason);
  const size_t slash = options.output.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : options.output.substr(0, slash + 1);
  if (verbCheckDirectory(directory, &reason) != EXIT_DONE) return verbFileFailure("read", reason);
  return EXIT_DONE;
}

// The station writes one file to radio after radio: a file whose model block names none of the
// models this program knows could only be refused by each of them (--force takes it, as it takes
// every radio). EXIT_DONE, or the file's failure said.

static int checkStationModel(const VerbOptions& options, const RadioImage& file) {
  if (options.force || modelIndex(file) != MODEL_UNKNOWN) return EXIT_DONE;
  uint8_t id[IDENTIFICATION_LENGTH];
  expectedIdentification(file, id);
  return verbFileFailure("station",
                         printableText(options.files[0]) + ": its model (" + radioModelIdWords(id) +
                             ") is none this program knows, so every radio would refuse it; nothing "
                             "was written (--force writes it to every radio whatever its model)");
}

// The station's plan from what the radio verbs judged.
static int runStationPlan(const VerbOptions& options, const FleetPlan& checked) {
  StationPlan plan{checked, options.quiet, options.radioCount};
  return runStation(plan);
}

int radioVerb(const VerbOptions& options) {
  const char* verb = verbName(options.verb);
  FleetPlan plan;
  plan.job.verb = options.verb;
  plan.ports = options.ports;
  plan.job.outputIsDirectory = false;
  plan.job.verify = options.verify;
  plan.job.force = options.force;
  plan.trace = options.trace;
  plan.logFd = -1;
  plan.json = options.json;
  std::string reason;
  if (options.verb == VERB_READ) {
    int result = planOutput(options, &plan);
    if (result != EXIT_DONE) return result;
  } else if (options.verb != VERB_IDENTIFY) {
    plan.fileName = options.files[0];
    DataFileContent content;
    if (verbReadConfiguration(verb, options.files[0], nullptr, &content, &reason) != EXIT_DONE)
      return verbFileFailure(verb, reason);
    plan.job.file = content.image;
    if (options.verb == VERB_STATION) {
      plan.job.verb = VERB_WRITE;  // what each radio gets
      const int model = checkStationModel(options, content.image);
      if (model != EXIT_DONE) return model;
    }
  }
  if (!options.backupDirectory.empty()) {
    if (verbCheckDirectory(options.backupDirectory, &reason) != EXIT_DONE)
      return verbFileFailure(verb, reason);
    plan.job.backupDirectory = options.backupDirectory;
  }
  if (!options.trace.empty()) {
    for (const std::string& port : options.ports) {
      int result = checkAppendable(options.verb, fleetTracePath(options.trace, port, options.ports.size()));
      if (result != EXIT_DONE) return result;
    }
  }
  if (!options.log.empty()) {
    plan.logFd = auditLogOpen(options.log, &reason);
    if (plan.logFd < 0)
      return verbUsageError(options.verb, "cannot open the audit log " + options.log + ": " + reason);
  }
  plan.run = runIdentityNow();
  int code = options.verb == VERB_STATION ? runStationPlan(options, plan) : runFleet(plan);
  if (plan.logFd >= 0) close(plan.logFd);
  return code;
}
