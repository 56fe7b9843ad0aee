// The one way into every verb: its command line parsed, its --help or usage error, then its entry
// function.
#include "app/verbs.h"

#include <cstdio>

#include "app/exit_codes.h"
#include "app/verb_build.h"
#include "app/verb_diff.h"
#include "app/verb_dump.h"
#include "app/verb_export.h"
#include "app/verb_import.h"
#include "app/verb_info.h"
#include "app/verb_options.h"
#include "app/verb_ports.h"
#include "app/verb_radio.h"

bool isVerb(const char* word) {
  return verbFromName(word) != VERB_NONE;
}

int runVerb(int argc, char** argv) {
  VerbOptions options;
  if (parseVerbOptions(argc, argv, &options) != 0) return verbUsageError(options.verb, options.error);
  if (options.help) {
    std::fputs(verbUsage(options.verb).c_str(), stdout);
    return EXIT_DONE;
  }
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
    default:
      return radioVerb(options);
  }
}
