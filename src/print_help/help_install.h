// The help file that comes with the program and its copy in the default drive tree
// (A:\ZEP71R\ZEP71R.HLP, placed there on the first run). At start-up, after the settings were
// read, the copy is replaced when the program's file is newer: its revision line is higher than
// the copy's, or the copy has none (or is missing). A user whose help path names another
// directory reads a help file of their own: the default copy is then left alone.
#pragma once
#include <cstdint>
#include <string>

// Results of refreshDefaultHelpFile.
constexpr int16_t HELP_COPY_KEPT = 0;          // the copy is as new as the program's file (or newer)
constexpr int16_t HELP_COPY_REPLACED = 1;      // the program's file was written over the copy
constexpr int16_t HELP_COPY_OTHER_PATH = 2;    // the help path is not the default: nothing done
constexpr int16_t HELP_COPY_NO_SOURCE = 3;     // the program's file is missing or has no revision line
constexpr int16_t HELP_COPY_WRITE_FAILED = 4;  // the copy could not be written (the old one stays)

// treeRoot: the host directory of the default drive tree (the A: of the first run); source: the
// program's help file, or a directory holding ZEP71R.HLP.
int16_t refreshDefaultHelpFile(const std::string& treeRoot, const std::string& source);
