// What a radio verb says of each radio it worked on, made in one place from the radio's outcome:
// the record (makeRadioReport) and the forms it is printed in: the summary line of text on
// standard output (tab-separated), the JSON line that --json prints and the audit log keeps, and
// the messages on standard error; and the line of totals of a run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/radio_session.h"

// Who ran a run and where, the same for every radio of it.
struct RunIdentity {
  std::string runId;         // 32 hex digits, new for each run
  std::string operatorName;  // the account of the real user id in the password database ("uid N")
  std::string sudoUser;      // SUDO_USER when set: who ran the program through sudo ("" none)
  std::string host;          // the host name
  std::string version;       // the program's version
};

RunIdentity runIdentityNow();  // of this process, with a new run id

// One radio's report: every field any of its forms shows.
struct RadioReport {
  std::string time;  // when its work ended: local time, ISO 8601 with its offset
  RunIdentity run;
  std::string verb;            // "read", "write", "verify", "identify", "station"
  std::string port;            // the port as given (or as its glob expanded)
  int sequence = 0;            // station: the radio's number on its port, 1, 2, ... (0 other verbs)
  std::string model;           // the radio's model ("" when it never identified)
  std::string band;            // its band label ("" when it never identified)
  std::string identification;  // the identification as the radio gave it, 16 hex digits ("" none)
  std::string bandByte;        // the band byte its model and band are told by, 2 hex digits ("" none)
  std::string result;          // "done", "differs", "link failure", "wrong model", "file error", ...
  int exitCode;                // the radio's exit code
  int bytes;                   // bytes moved in its last stage (the bytes sha256 covers when done)
  int blocks;                  // blocks of 8 bytes among them
  std::string sha256;          // of the image read, written or read back ("" none)
  std::string fileSha256;      // write, verify: of the data file's 0x000..0x3D7
  std::string file;            // write, verify: the data file written or compared ("" read, identify)
  std::string output;          // read: the data file it made ("" none made)
  std::string backup;          // write --backup: the backup kept ("" none)
  std::string backupSha256;    // of the backup's image ("" none)
  std::vector<int> differing;  // the blocks (addresses) the read-back found different
  int durationMs;              // from the port's opening to its close
  std::string reason;          // why it failed, or what differs ("" when done)
  bool processLost;            // its process ended without telling how its work went
};

// The report of the radio on `port` whose work ended at `time` (auditTimeNow) with `outcome`;
// fileName is the data file of a write, verify or station.
RadioReport makeRadioReport(int16_t verb, const std::string& port, const std::string& fileName,
                            const RunIdentity& run, const std::string& time, const RadioOutcome& outcome);
// The summary line: port, model, result, SHA-256 (identify: the band), and the file made or what
// went wrong (a station's radio: its number first, "radio 3"); a name's control characters and
// bytes that are not UTF-8 escaped. Ends in "\n".
std::string radioReportText(const RadioReport& report);
std::string radioReportJson(const RadioReport& report);  // the JSON line (--json, the audit log)
// The messages on standard error, "zep71r VERB: PORT: ...", each ending in "\n" ("" when done): what
// went wrong with the next step for a link failure, the backup kept, and each differing block with
// the radio's bytes and the file's.
std::string radioReportNotes(const RadioReport& report, const RadioOutcome& outcome, const RadioImage& file);

// The radios of a run counted by how they ended.
struct RadioTotals {
  int radios = 0;
  int done = 0;
  int differing = 0;
  int failed = 0;
  int interrupted = 0;
};

void countRadio(RadioTotals* totals, int exitCode);
// "zep71r VERB: 8 radios: 7 done, 0 differ, 1 failed, 0 interrupted\n"
std::string radioTotalsText(const char* verb, const RadioTotals& totals);
