// The command line of the verbs: zep71r VERB [arguments]. read, write and verify work on radios
// through one or more --port options (a device path, a glob of device paths such as
// '/dev/serial/by-id/*', or a port on another machine); info and diff work on data files alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The verbs.
enum VerbKind : int16_t {
  VERB_NONE = 0,  // not a verb: the interactive program
  VERB_READ = 1,
  VERB_WRITE = 2,
  VERB_VERIFY = 3,
  VERB_INFO = 4,
  VERB_DIFF = 5,
};

// What a verb's command line asks for.
struct VerbOptions {
  int16_t verb = VERB_NONE;
  std::vector<std::string> ports;  // --port, in order, globs expanded; each device once
  std::vector<std::string> files;  // the data files named (write, verify, info: one; diff: two)
  std::string output;              // read: -o FILE.DAT, or a directory that takes a new name per radio
  std::string backupDirectory;     // write: --backup DIR ("" none)
  std::string trace;               // --trace FILE ("" none)
  std::string log;                 // --log FILE: the audit log ("" none)
  bool verify = false;             // write: --verify
  bool force = false;              // write, verify: --force (a radio of another model or band)
  bool help = false;               // --help
  std::string error;               // what was wrong, when parsing failed
};

int16_t verbFromName(const char* name);  // the VerbKind named, VERB_NONE for any other word
const char* verbName(int16_t verb);      // "read", "write", ...
// Parse argv[0] (the verb) and its arguments: 0 parsed, 1 a usage error (out->error says why).
int16_t parseVerbOptions(int argc, char** argv, VerbOptions* out);
const char* verbUsage();  // the verbs and the exit codes, for --help
// The ports of the --port options: a network form is checked and kept; a device path containing
// * ? or [ is expanded (sorted; a pattern that matches nothing stays as given, to fail as a missing
// device). 0, or 1 when a port is malformed or the same device comes twice (*error says which).
int16_t expandPorts(const std::vector<std::string>& given, std::vector<std::string>* ports,
                    std::string* error);
// The same device however it is named: a network port by its kind, host and port number; a device
// that exists by its device number (or file); anything else by its path.
std::string portIdentity(const std::string& port);

// The options of export, import and ports: "--name VALUE" or "--name=VALUE" (and "-o VALUE"),
// and the usage error every verb reports the same way.
// Results of verbOptionValue.
constexpr int VERB_OPTION_OTHER = 0;    // argv[*i] is not this option
constexpr int VERB_OPTION_TAKEN = 1;    // *value holds its value; *i is on the last word it used
constexpr int VERB_OPTION_MISSING = 2;  // the option is there without a value

int verbOptionValue(int argc, char** argv, int* i, const char* name, std::string* value);
// "zep71r VERB: what" and the verb's usage on stderr; returns VERB_EXIT_USAGE.
int verbUsageError(const char* verb, const std::string& what, const char* usage);
