// The exit codes of the binary: one table for every verb and for the interactive program (zep71r
// --help lists it, and so does the manual page). A run stopped by SIGINT or SIGTERM ends by that
// signal once every port is given back.
#pragma once

constexpr int EXIT_DONE = 0;            // done; for diff and verify: equal
constexpr int EXIT_DIFFERENT = 1;       // the images differ (diff, verify, write --verify)
constexpr int EXIT_USAGE = 2;           // an unknown option, a misspelled verb, a missing or wrong argument,
                                        // the same port twice, a --port glob that matches nothing, a log or
                                        // trace file that cannot be opened
constexpr int EXIT_LINK = 3;            // the port is missing, busy, refused, or the radio did not answer
                                        // or answered with a wrong reply
constexpr int EXIT_WRONG_MODEL = 4;     // the radio is not the file's model (a refused write or verify), or
                                        // one this program does not read
constexpr int EXIT_FILE = 5;            // not a data file, truncated, unreadable, a refused row of a channel
                                        // list or value of a configuration text, or an output (standard
                                        // output too) cannot be written
constexpr int EXIT_FLEET_MIXED = 6;     // a fleet where some radios failed and others were done, or a
                                        // station whose radios were not all done
constexpr int EXIT_IMPORT_PARTIAL = 7;  // import --skip-bad: written without the rows it named
constexpr int EXIT_CANNOT_START = 8;    // the program cannot start: no terminal, no display, a terminal it
                                        // cannot drive, no window module that loads (--window), or the
                                        // demo radio would not start
constexpr int EXIT_STOPPED = 130;       // a radio's work was stopped by a signal (a fleet's line says which)
