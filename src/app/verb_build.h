// zep71r build FILE.yaml -o FILE.DAT [--base BASE.DAT]: the data file a configuration text makes,
// whole, or over a copy of a base data file.
#pragma once
#include "app/verb_options.h"

int buildVerb(const VerbOptions& options);  // the verb's exit code (app/exit_codes.h)
