// The command line of the verbs: zep71r VERB [arguments]. What each verb takes, its --help text,
// the usage error every verb reports the same way, and the ports of --port. read, write and
// verify work on radios through one or more --port options (a device path, a glob of device paths
// such as '/dev/serial/by-id/*', or a port on another machine), and identify asks radios who they
// are; station writes a data file to one radio after another on each port; info, diff, export,
// import, dump and build work on files alone; ports and models take no file. "--" ends the
// options: every word after it is a file.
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
  VERB_EXPORT = 6,
  VERB_IMPORT = 7,
  VERB_PORTS = 8,
  VERB_DUMP = 9,
  VERB_BUILD = 10,
  VERB_MODELS = 11,
  VERB_IDENTIFY = 12,
  VERB_STATION = 13,
};

constexpr int STATION_COUNT_MOST = 1000000;  // the largest --count

// What a verb's command line asks for.
struct VerbOptions {
  int16_t verb = VERB_NONE;
  std::vector<std::string> ports;  // --port, in order, globs expanded; each device once
  std::vector<std::string> files;  // the files named (write, verify, info, export, import, dump, build:
                                   // one; diff: two)
  std::string output;              // -o: read's FILE.DAT or a directory for a new name per radio,
                                   // export's FILE.csv ("" standard output), import's OUT.DAT, dump's
                                   // FILE.yaml ("" standard output), build's FILE.DAT
  std::string backupDirectory;     // write, station: --backup DIR ("" none)
  std::string trace;               // the radio verbs: --trace FILE ("" none)
  std::string log;                 // the radio verbs: --log FILE, the audit log ("" none)
  std::string base;                // import, build, diff: --base BASE.DAT ("" none)
  std::string model;               // import: --model NAME ("" none)
  std::string count;               // station: --count N as given ("" none)
  int radioCount = 0;              // station: N of --count, 1..STATION_COUNT_MOST (0: no end)
  bool verify = false;             // write, station: --verify
  bool force = false;              // write, verify, station: --force (a radio of another model or band)
  bool quiet = false;              // station: --quiet, no bell
  bool skipBad = false;            // import: --skip-bad, the rows that fit (the others named)
  bool renumber = false;           // import: --renumber, the rows into channels 1..N in file order
  bool allowEmpty = false;         // import: --allow-empty, a list without rows erases the channels
  bool json = false;  // read, write, verify, identify, station, info, diff, ports, models: --json,
                      // one JSON object per line on standard output instead of the text
  bool help = false;  // --help: nothing else was looked at after it
  std::string error;  // what was wrong, when parsing failed
};

int16_t verbFromName(const char* name);  // the VerbKind named, VERB_NONE for any other word
// The verb a first word of the command line most likely misspells: the nearest name within two
// edits (a letter added, left out, changed, or two neighbours swapped; case aside), VERB_NONE for
// the service keyword, an option and any other word, which start the full-screen program.
int16_t verbMisspelled(const char* word);
const char* verbName(int16_t verb);  // "read", "write", ...
bool verbTakesPorts(int16_t verb);   // a radio verb: it takes --port (read, write, ..., station)
// Parse argv[0] (the verb) and its arguments: 0 parsed, 1 a usage error (out->error says why).
// Every option with a value is given as "--name VALUE" or "--name=VALUE".
int16_t parseVerbOptions(int argc, char** argv, VerbOptions* out);
std::string verbUsage(int16_t verb);  // the verb's --help text
std::string verbsSummary();           // the verbs and the exit codes, for the program's --help
// "zep71r VERB: what" and the verb's usage on stderr; returns EXIT_USAGE.
int verbUsageError(int16_t verb, const std::string& what);
// The ports of the --port options: a network form is checked and kept; a device path containing
// * ? or [ is expanded (sorted). 0, or 1 when a port is malformed, a pattern matches nothing or the
// same device comes twice (*error says which).
int16_t expandPorts(const std::vector<std::string>& given, std::vector<std::string>* ports,
                    std::string* error);
// The same device however it is named: a network port by its kind, host and port number; a device
// that exists by its device number (or file); anything else by its path.
std::string portIdentity(const std::string& port);
