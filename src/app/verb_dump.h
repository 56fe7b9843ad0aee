// zep71r dump FILE.DAT [-o FILE.yaml]: the whole data file as a configuration text, on standard
// output or into a file.
#pragma once
#include "app/verb_options.h"

int dumpVerb(const VerbOptions& options);  // the verb's exit code (app/exit_codes.h)
