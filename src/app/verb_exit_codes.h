// The exit codes of the command-line verbs: one table for every verb of the program.
#pragma once

constexpr int VERB_EXIT_DONE = 0;          // done; for diff and verify: equal
constexpr int VERB_EXIT_DIFFER = 1;        // the images differ (diff, verify, write --verify)
constexpr int VERB_EXIT_USAGE = 2;         // an unknown option, a missing or wrong argument
constexpr int VERB_EXIT_LINK = 3;          // link failure: the port is missing, busy, refused, or silent
constexpr int VERB_EXIT_WRONG_MODEL = 4;   // the radio is not the file's model
constexpr int VERB_EXIT_FILE = 5;          // file error: not a data file, truncated, unreadable, unwritable
constexpr int VERB_EXIT_FLEET_PARTLY = 6;  // a fleet where some radios failed and others were done
