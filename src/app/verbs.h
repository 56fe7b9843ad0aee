// The command-line verbs of the binary: zep71r read|write|verify|identify|info|diff|export|import|
// ports|models|dump|build ...
// One job beside the interactive program, on the same image, file, protocol and serial code,
// without the screen. Every verb is reached here: its command line parsed (app/verb_options), its
// --help, the usage error of them all, then its entry function (app/verb_<name>), and a standard
// output that could not be written made its exit code.
#pragma once

bool isVerb(const char* word);       // word names a verb
int runVerb(int argc, char** argv);  // argv[0] is the verb: the whole verb, its exit code (app/exit_codes.h)
