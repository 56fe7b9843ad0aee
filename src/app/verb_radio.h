// zep71r read|write|verify|identify ... --port DEV...: the work on radios. Everything that can be judged
// before a radio is touched is judged first (the data file, the -o and --backup directories, the
// trace and log files); then every port gets a process of its own (app/fleet).
#pragma once
#include "app/verb_options.h"

int radioVerb(const VerbOptions& options);  // read, write, verify or identify: an EXIT_* code of the whole
