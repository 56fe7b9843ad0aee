// The options of a command-line verb: "--name VALUE" or "--name=VALUE" (and "-o VALUE"), and the
// usage error every verb reports the same way.
#pragma once
#include <string>

// Results of verbOptionValue.
constexpr int VERB_OPTION_OTHER = 0;    // argv[*i] is not this option
constexpr int VERB_OPTION_TAKEN = 1;    // *value holds its value; *i is on the last word it used
constexpr int VERB_OPTION_MISSING = 2;  // the option is there without a value

int verbOptionValue(int argc, char** argv, int* i, const char* name, std::string* value);
// "zep71r VERB: what" and the verb's usage on stderr; returns VERB_EXIT_USAGE.
int verbUsageError(const char* verb, const std::string& what, const char* usage);
