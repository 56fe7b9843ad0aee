// The one way into every verb: its command line parsed, its --help or usage error, then its entry
// function, and what became of the text it printed.
#include "app/verbs.h"

#include <signal.h>

#include <cstdio>

#include "app/exit_codes.h"
#include "app/verb_build.h"
#include "app/verb_diff.h"
#include "app/verb_dump.h"
#include "app/verb_export.h"
#include "app/verb_files.h"
#include "app/verb_import.h"
#include "app/verb_info.h"
#include "app/verb_models.h"
#include "app/verb_options.h"
#include "app/verb_ports.h"
#include "app/verb_radio.h"

bool isVerb(const char* word) {
  return verbFromName(word) != VERB_NONE;
}

static int runVerbEntry(const VerbOptions& options) {
  switch (options.verb) {
    case VERB_INFO:
      return infoVerb(options);
    case VERB_DIFF:
      return diffVerb(options);
    case VERB_EXPORT:
      return exportVerb(options);
    case VERB_IMPORT:
      return importVerb(options);
    case VERB_PORTS:
      return portsVerb(options);
    case VERB_DUMP:
      return dumpVerb(options);
    case VERB_BUILD:
      return buildVerb(options);
    case VERB_MODELS:
      return modelsVerb(options);
    default:
      return radioVerb(options);
  }
}

int runVerb(int argc, char** argv) {
  VerbOptions options;
  if (parseVerbOptions(argc, argv, &options) != 0) return verbUsageError(options.verb, options.error);
  if (options.help) {
    std::fputs(verbUsage(options.verb).c_str(), stdout);
    return EXIT_DONE;
  }
  // An output that went away (a closed pipe) is a failed write the verb says, not the end of the
  // process: the radios' work goes on to its end, and the exit code tells what was lost. The
  // processes of the radio verbs' ports inherit it.
  signal(SIGPIPE, SIG_IGN);
  const int code = runVerbEntry(options);
  return verbFinishStandardOutput(verbName(options.verb), code,
                                  verbTakesPorts(options.verb)
                                      ? "; the radios' summary lines were lost (their work went on to its "
                                        "end; the audit log of --log has every radio)"
                                      : "");
}
