// zep71r export FILE.DAT [-o FILE.csv]: the channels of a data file as the generic channel-list
// CSV (files/channel_csv.h), on standard output or into FILE.csv.
#pragma once

// argv[0] is "export", the rest its arguments; returns a VERB_EXIT_* code.
int exportVerb(int argc, char** argv);
extern const char* const exportVerbUsage;  // its --help text
