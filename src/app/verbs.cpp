#include "app/verbs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/audit_log.h"
#include "app/exit_codes.h"
#include "app/fleet.h"
#include "app/image_text.h"
#include "app/verb_files.h"
#include "app/verb_options.h"

bool isVerb(const char* word) {
  return verbFromName(word) != VERB_NONE;
}

static int usageFailure(const char* verb, const std::string& why) {
  std::fprintf(stderr, "zep71r %s: %s\nTry zep71r --help.\n", verb, why.c_str());
  return EXIT_USAGE;
}

static int fileFailure(const std::string& reason) {
  std::fprintf(stderr, "zep71r: %s\n", reason.c_str());
  return EXIT_FILE;
}

static int runInfo(const VerbOptions& options) {
  RadioImage image;
  std::string reason;
  if (verbReadDataFile(options.files[0], &image, &reason) != EXIT_DONE) return fileFailure(reason);
  std::fputs(imageInfoText(image, options.files[0]).c_str(), stdout);
  return EXIT_DONE;
}

static int runDiff(const VerbOptions& options) {
  RadioImage a, b;
  std::string reason;
  if (verbReadDataFile(options.files[0], &a, &reason) != EXIT_DONE) return fileFailure(reason);
  if (verbReadDataFile(options.files[1], &b, &reason) != EXIT_DONE) return fileFailure(reason);
  const std::string text = imageDiffText(a, b);
  if (text.empty()) return EXIT_DONE;
  std::printf("A: %s\nB: %s\n\n%s", options.files[0].c_str(), options.files[1].c_str(), text.c_str());
  return EXIT_DIFFERENT;
}

// A file the run appends to (a trace) can be opened: 0, or the usage failure.
static int checkAppendable(const char* verb, const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return usageFailure(verb, "cannot open the trace file " + path + ": " + std::strerror(errno));
  close(fd);
  return 0;
}

// The outputs of a read: a directory for several radios; else a file or a directory.
static int planOutput(const VerbOptions& options, FleetPlan* plan) {
  plan->output = options.output;
  plan->outputIsDirectory = isHostDirectoryPath(options.output);
  std::string reason;
  if (plan->outputIsDirectory) {
    if (verbCheckDirectory(options.output, &reason) != EXIT_DONE) return fileFailure(reason);
    return EXIT_DONE;
  }
  if (options.ports.size() > 1)
    return usageFailure("read", "with several ports, -o names a directory (" + options.output + " is none)");
  const size_t slash = options.output.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : options.output.substr(0, slash + 1);
  if (verbCheckDirectory(directory, &reason) != EXIT_DONE) return fileFailure(reason);
  return EXIT_DONE;
}

static int runRadios(const VerbOptions& options) {
  const char* verb = verbName(options.verb);
  FleetPlan plan;
  plan.verb = options.verb;
  plan.ports = options.ports;
  plan.outputIsDirectory = false;
  plan.verify = options.verify;
  plan.force = options.force;
  plan.trace = options.trace;
  plan.logFd = -1;
  std::string reason;
  if (options.verb == VERB_READ) {
    int result = planOutput(options, &plan);
    if (result != EXIT_DONE) return result;
  } else {
    plan.fileName = options.files[0];
    if (verbReadDataFile(options.files[0], &plan.file, &reason) != EXIT_DONE) return fileFailure(reason);
  }
  if (!options.backupDirectory.empty()) {
    if (verbCheckDirectory(options.backupDirectory, &reason) != EXIT_DONE) return fileFailure(reason);
    plan.backupDirectory = options.backupDirectory;
  }
  if (!options.trace.empty()) {
    for (const std::string& port : options.ports) {
      int result = checkAppendable(verb, fleetTracePath(options.trace, port, options.ports.size()));
      if (result != 0) return result;
    }
  }
  if (!options.log.empty()) {
    plan.logFd = auditLogOpen(options.log, &reason);
    if (plan.logFd < 0) return usageFailure(verb, "cannot open the audit log " + options.log + ": " + reason);
  }
  int code = runFleet(plan);
  if (plan.logFd >= 0) close(plan.logFd);
  return code;
}

int runVerb(int argc, char** argv) {
  VerbOptions options;
  if (parseVerbOptions(argc, argv, &options) != 0) return usageFailure(argv[0], options.error);
  if (options.help) {
    std::fputs(verbUsage(), stdout);
    return EXIT_DONE;
  }
  switch (options.verb) {
    case VERB_INFO:
      return runInfo(options);
    case VERB_DIFF:
      return runDiff(options);
    default:
      return runRadios(options);
  }
}
