// The command-line verbs of the binary: zep71r read|write|verify|info|diff ... Batch work beside
// the interactive program, on the same image, file, protocol and serial code, without the screen.
#pragma once

bool isVerb(const char* word);       // word names a verb
int runVerb(int argc, char** argv);  // argv[0] is the verb: the whole verb, its exit code
