// The command-line verbs of the binary: zep71r read|write|verify|info|diff|export|import|ports ...
// One job beside the interactive program, on the same image, file, protocol and serial code,
// without the screen. Every verb is reached here: its command line parsed (app/verb_options), its
// --help, the usage error of them all, then its entry function (app/verb_<name>).
#pragma once

bool isVerb(const char* word);       // word names a verb
int runVerb(int argc, char** argv);  // argv[0] is the verb: the whole verb, its exit code (app/exit_codes.h)
