// zep71r import FILE.csv -o OUT.DAT (--base BASE.DAT | --model NAME): a data file whose model,
// band, options and test frequencies come from BASE.DAT (or a new data set of the model NAME)
// and whose channels come from the CSV (files/channel_csv.h). A refused row is named with its
// line, and then nothing is written.
#pragma once
#include "app/verb_options.h"

int importVerb(const VerbOptions& options);  // an EXIT_* code
