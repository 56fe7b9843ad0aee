// zep71r export FILE.DAT [-o FILE.csv]: the channels of a data file as the generic channel-list
// CSV (files/channel_csv.h), on standard output or into FILE.csv.
#pragma once
#include "app/verb_options.h"

int exportVerb(const VerbOptions& options);  // an EXIT_* code
