// zep71r diff A.DAT B.DAT [--json]: what differs between two data files, in words and then in hex
// (app/image_text), or as JSON lines (app/image_json); EXIT_DONE when they are equal,
// EXIT_DIFFERENT when not.
#pragma once
#include "app/verb_options.h"

int diffVerb(const VerbOptions& options);  // an EXIT_* code
