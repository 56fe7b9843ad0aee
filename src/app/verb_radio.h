// zep71r read|write|verify|identify|station ... --port DEV...: the work on radios. Everything that
// can be judged before a radio is touched is judged first (the data file, and for the station
// whether its model is one this program knows, the -o and --backup directories, the trace and log
// files); then every port gets a process of its own (app/fleet, app/station).
#pragma once
#include "app/verb_options.h"

// read, write, verify, identify or station: an EXIT_* code of the whole
int radioVerb(const VerbOptions& options);
