// zep71r info FILE.DAT [--json]: a data file's configuration as text on stdout (app/image_text),
// or as one JSON line (app/image_json).
#pragma once
#include "app/verb_options.h"

int infoVerb(const VerbOptions& options);  // an EXIT_* code
