// zep71r info FILE.DAT: a data file's configuration as text on stdout (app/image_text).
#pragma once
#include "app/verb_options.h"

int infoVerb(const VerbOptions& options);  // an EXIT_* code
