// The audit log of the verbs (--log FILE): one JSON object per line and radio, appended. Every
// process of a fleet appends its own line with one write to a descriptor opened with O_APPEND, so
// the lines of radios finishing together never mix.
#pragma once
#include <cstdint>
#include <string>

// What one line tells.
struct AuditEntry {
  std::string time;    // local time, ISO 8601 with its offset
  std::string verb;    // "read", "write", "verify"
  std::string port;    // the port as given
  std::string model;   // the radio's model name ("" when it never answered)
  std::string result;  // "done", "differs", "link failure", "wrong model", "file error", "interrupted"
  int exitCode;        // the radio's exit code
  int bytes;           // bytes moved in its last stage (the bytes the SHA-256 covers when done)
  int blocks;          // blocks of 8 bytes among them
  std::string sha256;  // of the image read, written or read back ("" none)
  std::string file;    // the data file written to the radio or compared, or the file a read made
  std::string backup;  // the backup of the radio's old image ("" none)
  std::string reason;  // why it failed, or what differs ("" when done)
};

std::string auditTimeNow();                                      // the local time as AuditEntry.time has it
std::string auditLogLine(const AuditEntry& entry);               // the JSON object and its newline
int16_t auditLogAppend(int fd, const AuditEntry& entry);         // one write of the line: 0, or 1 not written
int auditLogOpen(const std::string& path, std::string* reason);  // O_APPEND descriptor, or -1 with *reason
